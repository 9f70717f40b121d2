// The settings store on any sequence of writes: every key and value (any bytes, any length, any
// float but NaN) reads back the same from the open store and again after it is closed and
// reopened from its folder, and a getter of another type gives its default. Stored lock texts
// go through the reader the game uses for them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "catalogue/animals.h"
#include "engine/prefs/prefs.h"
#include "fuzz_support.h"
#include "support/temp_folder.h"

using namespace bw;

namespace {

using Value = std::variant<std::int32_t, float, std::string>;

// Reads the input front to back; past its end everything reads as zero or empty.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    bool done() const { return size == 0; }
    std::uint8_t byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    std::string bytes(std::size_t n) {
        n = std::min(n, size);
        std::string out(reinterpret_cast<const char*>(data), n);
        data += n;
        size -= n;
        return out;
    }
    template <typename T>
    T raw() {
        T value{};
        const std::string b = bytes(sizeof(T));
        std::memcpy(&value, b.data(), b.size());
        return value;
    }
};

void checkStore(const Prefs& prefs, const std::map<std::string, Value>& model) {
    for (const auto& [key, value] : model) {
        BW_FUZZ_CHECK(prefs.hasKey(key));
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            BW_FUZZ_CHECK(prefs.getInt(key, *i ^ 1) == *i);
            BW_FUZZ_CHECK(prefs.getString(key, "none") == "none");
        } else if (const auto* f = std::get_if<float>(&value)) {
            const float back = prefs.getFloat(key, 1.5f);
            BW_FUZZ_CHECK(std::memcmp(&back, f, sizeof back) == 0 || back == *f);
            BW_FUZZ_CHECK(prefs.getInt(key, 7) == 7);
        } else {
            const std::string& s = std::get<std::string>(value);
            BW_FUZZ_CHECK(prefs.getString(key, "") == s);
            BW_FUZZ_CHECK(prefs.getFloat(key, 2.5f) == 2.5f);
            if (auto lock = parseStoredBool(s)) BW_FUZZ_CHECK(s.size() >= 4);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    test::TempFolder folder{"prefs"};
    fuzz::QuietLog quiet;
    std::map<std::string, Value> model;
    int nanWrites = 0;  // each is refused with one error line; nothing else logs one
    Reader in{data, size};
    {
        Prefs prefs = Prefs::open(folder.path(), quiet.log);
        BW_FUZZ_CHECK(prefs.isPersistent());
        for (int op = 0; op < 24 && !in.done(); ++op) {
            const std::uint8_t kind = in.byte();
            const std::string key = in.bytes(in.byte() % 24);
            switch (kind % 6) {
                case 0: {
                    const auto v = in.raw<std::int32_t>();
                    prefs.setInt(key, v);
                    model[key] = v;
                    break;
                }
                case 1: {
                    const auto v = in.raw<float>();
                    prefs.setFloat(key, v);
                    if (std::isnan(v))
                        ++nanWrites;  // refused: the old value stays
                    else
                        model[key] = v;
                    break;
                }
                case 2: {
                    const std::string v = in.bytes(in.byte());
                    prefs.setString(key, v);
                    model[key] = v;
                    break;
                }
                case 3:
                    prefs.deleteKey(key);
                    model.erase(key);
                    BW_FUZZ_CHECK(!prefs.hasKey(key));
                    break;
                case 4:
                    if (kind > 0xF0) {
                        prefs.deleteAll();
                        model.clear();
                    }
                    break;
                default: {
                    const std::string v = in.bytes(in.byte() % 16);
                    if (auto lock = parseStoredBool(v)) BW_FUZZ_CHECK(v.size() >= 4);
                    break;
                }
            }
        }
        checkStore(prefs, model);
    }
    BW_FUZZ_CHECK(quiet.errors == nanWrites);
    Prefs reopened = Prefs::open(folder.path(), quiet.log);
    BW_FUZZ_CHECK(quiet.errors == nanWrites);
    checkStore(reopened, model);
    return 0;
}
