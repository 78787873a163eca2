/* The yardstick of the start-up benchmark: the least a static program does. */
#include <stdio.h>

int main(void) {
    puts("hello");
    return 0;
}
