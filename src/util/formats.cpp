/*
 * Turns numbers into display text and file names. formatFloatGeneral does the digit work, and
 * formatCounter and shareFileName pass their values through it, so they inherit its seven-digit
 * rounding and its switch to exponent notation. formatClock does its own arithmetic.
 */
#include "util/formats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bw {

namespace {

constexpr int kDigits = 7;  // significant digits of the general float format

// Drops trailing zeros of a digit run, keeping at least one digit.
std::string trimZeros(std::string digits) {
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    return digits;
}

}  // namespace

std::string formatFloatGeneral(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";

    // The float widens to double exactly, and printf rounds that exact value half to even, so
    // the seven digits and the exponent after rounding come straight from "%.6e".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", kDigits - 1, static_cast<double>(value));
    std::string text(buffer);
    const bool negative = text.front() == '-';
    if (negative) text.erase(0, 1);
    const std::size_t e = text.find('e');
    // Skips the decimal point: 1234.5 prints as "1.234500e+03", giving digits "1234500", later
    // trimmed to "12345", and exponent 3.
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::atoi(text.c_str() + e + 1);
    digits = trimZeros(digits);

    std::string out = negative ? "-" : "";
    // 1234567 and 0.0001 stay plain, while 10000000 becomes "1E+07" and 0.00001 becomes "1E-05".
    if (exponent >= kDigits || exponent < -4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "E-" : "E+";
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        // 0.0015 has exponent -3, so two zeros go before "15".
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        // Puts back whole-number zeros that trimming removed: 1200 arrives as "12" with whole = 4.
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

std::string formatCounter(std::int64_t value) {
    // Counters of eight or more digits lose precision: 12345678 gives "1.234568E+07".
    return formatFloatGeneral(std::nearbyint(static_cast<float>(value)));
}

std::string formatClock(float seconds) {
    double ms = 0;
    // NaN, infinite and negative times keep ms at 0 and show "00:00". Rounding to milliseconds
    // comes first, so 59.9996 shows "01:00" but 59.999 shows "00:59".
    if (std::isfinite(seconds) && seconds > 0)
        ms = std::floor(static_cast<double>(seconds) * 1000 + 0.5);
    const double wholeSeconds = std::floor(ms / 1000);
    // Minutes wrap each hour, so 3661 seconds shows "01:01". Taking fmod before the cast keeps
    // huge times within int.
    const int minutes = static_cast<int>(std::fmod(std::floor(wholeSeconds / 60), 60));
    const int secs = static_cast<int>(std::fmod(wholeSeconds, 60));
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, secs);
    return buffer;
}

std::string shareFileName(float secondsSinceStart) {
    // The name carries milliseconds without the point: 0.0625 s is 62.5, giving "img_625".
    std::string number = formatFloatGeneral(secondsSinceStart * 1000.0f);
    std::string out = "img_";
    for (char c : number)
        if (c != '.') out += c;
    return out;
}

}  // namespace bw
