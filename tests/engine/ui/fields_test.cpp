/*
 * Checks that component fields can be found by name and read or written through a visitor, and
 * that a copied button points at its own graphic. Each test makes a FieldProbe for one name, sets
 * setNumber or setText if it wants to write, passes it to visit(), and then looks at both the
 * probe and the component.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace bw::test {
namespace {

// Finds one field by name and reads or writes it, as the automation runner does.
class FieldProbe : public FieldVisitor {
  public:
    // The name must match exactly; fields with other names are passed over, and the results then
    // stay unset.
    explicit FieldProbe(std::string name) : name_(std::move(name)) {}
    std::optional<float> number;
    std::optional<std::string> text;
    std::optional<float> setNumber;
    std::optional<std::string> setText;
    // Result of the last write through a TextField; it stays false if nothing was written.
    bool accepted = false;

  protected:
    void onFloat(std::string_view n, float& v) override {
        if (n != name_) return;
        if (setNumber) v = *setNumber;
        // Read after the write, so this is the value as written, before the component has limited
        // it.
        number = v;
    }
    void onString(std::string_view n, std::string& v) override {
        if (n != name_) return;
        if (setText) v = *setText;
        text = v;
    }
    void onText(std::string_view n, TextField& f) override {
        if (n != name_) return;
        if (setText) accepted = f.set(*setText);
        // Reads back from the field, so a refused text shows what the field still holds.
        text = f.get();
    }

  private:
    std::string name_;
};

class Fields : public ::testing::Test, public UiFixture {
  protected:
    // The fixture base is constructed before this member, so canvas() can be called here.
    GameObject& root = canvas();
};

TEST_F(Fields, ImageFillAmountIsListedAndKeptInRange) {
    Image& img = image("Bucket", root, {0, 0}, {10, 10});
    img.setFillAmount(0.25f);
    FieldProbe read("fillAmount");
    img.visit(read);
    // An unset optional never equals a value, so this also fails if the field is not listed.
    EXPECT_EQ(read.number, 0.25f);

    FieldProbe write("fillAmount");
    write.setNumber = 7;
    img.visit(write);
    // The probe stores 7 unchecked; the limit to 1 comes from the image.
    EXPECT_FLOAT_EQ(img.fillAmount(), 1);
}

TEST_F(Fields, LabelTextAndAlignmentByName) {
    Text& t = box("Clock", root, {0, 0}, {10, 10}).addComponent<Text>("00:00");
    FieldProbe text("text");
    t.visit(text);
    EXPECT_EQ(text.text, "00:00");

    FieldProbe align("alignment");
    align.setText = "MiddleCenter";
    t.visit(align);
    EXPECT_TRUE(align.accepted);
    EXPECT_EQ(t.alignment(), TextAnchor::MiddleCenter);
    FieldProbe bad("alignment");
    bad.setText = "Sideways";
    t.visit(bad);
    EXPECT_FALSE(bad.accepted);
    // A refused name leaves the earlier alignment in place.
    EXPECT_EQ(t.alignment(), TextAnchor::MiddleCenter);
}

TEST_F(Fields, ButtonTargetInsideACopyIsRemapped) {
    GameObject& templ = box("Template", root, {0, 0}, {10, 10});
    Button& b = templ.addComponent<Button>();
    Image& face = image("Face", templ, {0, 0}, {10, 10});
    b.setTargetGraphic(&face);
    Button& copy = engine.instantiate(b, &root);
    ASSERT_NE(copy.targetGraphic(), nullptr);
    // The target lies inside the copied tree, so the copy must refer to its own Face and not to
    // the template's.
    EXPECT_NE(copy.targetGraphic(), &face);
    EXPECT_TRUE(copy.targetGraphic()->gameObject().isChildOf(copy.gameObject()));
}

}  // namespace
}  // namespace bw::test
