// Number and time texts exactly as the game shows and writes them: the general format of a
// 32-bit float (up to 7 significant digits, exponent form "1.234568E+07" from ten million on,
// ties to even), the clock "mm:ss" of a duration taken to the nearest millisecond, and the
// share file name "img_" + milliseconds since start.
#pragma once

#include <cstdint>
#include <string>

namespace bw {

// 12345 -> "12345", 12345678 -> "1.234568E+07", 0.5 -> "0.5", -3 -> "-3", 1e-5 -> "1E-05".
std::string formatFloatGeneral(float value);
// A 64-bit integer shown through a 32-bit float, rounded to a whole number (ties to even).
std::string formatCounter(std::int64_t value);
// Seconds as "{minutes:00}:{seconds:00}" of the duration rounded to the millisecond; hours are
// dropped: 65.4 -> "01:05", 3725 -> "02:05", 29.984 -> "00:29". Negative values count as 0.
std::string formatClock(float seconds);
// "img_" + formatFloatGeneral(seconds * 1000) with every "." removed: 12.3456 -> "img_123456".
std::string shareFileName(float secondsSinceStart);

}  // namespace bw
