// The game's content table: every animal with its picture layers (templates), sounds and
// pictures; the dairy products with their stored locks; the sound lists of the flavoured milks.
// It survives scene loads; a second table that arrives with a reloaded scene destroys itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/prefs/prefs.h"

namespace bw {

struct callObj {
    Ref<GameObject> obj;       // the layer's template (inactive); the game scene copies it
    bool peredBucket = false;  // drawn behind the bucket
    void visit(FieldVisitor& v) {
        v.field("obj", obj);
        v.field("peredBucket", peredBucket);
    }
};

struct animalCall {
    std::string id;  // cow, goat, ...: the animal's name in the translation table
    std::vector<callObj> AnimalObjects;
    std::vector<std::string> DilinkList;
    std::string startTrack;
    std::string bg;
    std::string shareAnimalImage;
    void visit(FieldVisitor& v);
};

// One product. Its lock lives in the store under GLOBAL_LOCK_KEY_FORMATED as "True"/"False".
struct calls {
    std::string id;  // its entry in the content table (cheese, ...), named in the table's errors
    std::string Name_L18N_Key;
    bool IF_Start_Lock = false;
    std::string KEY_GLOBAL_LOCK;
    std::int32_t KEY_GLOBAL_LOCK_NUMBER = 0;
    std::string ICON_GAME;
    std::string ICON_IN_POPUP;

    // The name in the engine's device language (the dictionary's error text for a missing key).
    std::string Name(Engine& engine) const;
    // "this_call_lock_key_" + KEY_GLOBAL_LOCK + "_" + KEY_GLOBAL_LOCK_NUMBER.
    std::string GLOBAL_LOCK_KEY_FORMATED() const;
    // True = locked. Reads the store every time; a missing key gives IF_Start_Lock, and a stored
    // text that is neither True nor False is logged (naming the key) and read as IF_Start_Lock.
    bool LOCK_STATUS_GLOBAL(Engine& engine) const;
    void setLOCK_STATUS_GLOBAL(Engine& engine, bool locked) const;

    void visit(FieldVisitor& v);
};

// The stored settings key of the milking machine's lock (a stored lock text, absent = locked).
inline constexpr const char* kMachineLockKey = "machine";

// Stored lock texts: "True"/"False" in any letter case, blanks around ignored; anything else is
// unreadable (nothing). Shared by products, flavours and the machine.
std::optional<bool> parseStoredBool(std::string_view text);
// Reads a lock stored as text under `key`; `startLock` when the key is missing or unreadable
// (an unreadable text is logged once per read, naming the key). No store: `startLock`.
bool readStoredLock(Engine& engine, std::string_view key, bool startLock);
void writeStoredLock(Engine& engine, std::string_view key, bool locked);

class Animals final : public Component {
    BW_COMPONENT(Animals)

    static Animals* Instance(Engine& engine);

    std::vector<animalCall> This_List;
    std::vector<calls> Products_List;
    std::vector<std::string> fruitSNDList;
    std::vector<std::string> candlSNDList;
    std::vector<std::string> bucketSNDList;

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
};

}  // namespace bw
