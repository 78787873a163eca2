// Reading key=value words: strings, integers, doubles and integer lists with
// ranges ("1~3,5").
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv {

int FoundTargetArg(int count, char** words, const char* pattern);
// Copies the value after "key=" into out (capacity outSize, terminated).
// A value that does not fit is refused (false), never silently cut.
bool GetArgStringValue(int count, char** words, const char* key, char* out, size_t outSize);
bool GetArgIntValue(int count, char** words, const char* key, int* out);
bool GetArgDoubleValue(int count, char** words, const char* key, double* out);
bool GetArgArrayValue(int count, char** words, const char* key, std::vector<int>& list);
int find_match_str_amount(const char* a, const char* b);
bool IsDigit(char c);
bool IsXDigit(char c);
bool IsValidSASAddress(const char* text);
uint64_t atoui64(const char* text);
uint64_t MakeUint64(uint32_t low, uint32_t high);
char* itoa(int value, char* buffer, int radix);

// Most entries an integer list may hold.
constexpr size_t kMaxArrayEntries = 4096;

}  // namespace zv
