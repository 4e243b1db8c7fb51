// The forms that a caller may see when a platform call failed: what can be
// stated about a degraded answer without knowing which call failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "00-1A-2B-3C-4D-5E": six upper-case hex pairs joined by hyphens.
bool IsMacText(const std::string& text);
// 32 lower-case hexadecimal digits.
bool IsSignatureText(const std::string& text);
// The MAC text of the first six bytes of an address.
std::string MacTextOf(const uint8_t* address);

// The lines of a text that ends each line with "\n"; a text whose last
// line has no line feed gives that line with a mark.
std::vector<std::string> ReportLines(const std::string& report);

// Empty when `degraded` is a form that the clean report `clean` can take
// when platform calls fail: its lines are the clean lines in their order,
// some left out, and each either as it stands or in the shape that a
// failure inside its section gives (a screen size of 0, other disk-space
// figures, fewer disk models, part of the operating-system line). When
// `failed_call` is the system-information call itself, its record stays
// zero and the word-size line reads "32 bits". Otherwise the first line
// that does not fit, explained.
std::string ReportFormProblem(const std::string& clean, const std::string& degraded,
                              const std::string& failed_call = "");
