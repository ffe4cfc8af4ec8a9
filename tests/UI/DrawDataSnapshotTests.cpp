// Whether ImGui's frame would draw differently from the last one drawn:
// the same frame built twice is the same, and anything that moves a
// vertex, changes a colour, a texture or a clip rectangle is not.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <functional>

#include "Platform/UI/ImGui/DrawDataSnapshot.h"

using orvane::platform::ui::DrawDataSnapshot;

namespace {

// One field for each kind of difference the test makes; a row edits one of them and leaves the
// others at these defaults.
struct Frame {
    float x = 10;
    ImU32 colour = IM_COL32(255, 0, 0, 255);
    std::uintptr_t texture = 7;
    float clipRight = 200;
    bool extra = false;
};

class DrawDataSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(320, 240);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called to build the font atlas, which NewFrame needs when no renderer has done so; the
        // returned pixels are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    // Goes through a whole ImGui frame with no window or renderer. The result belongs to ImGui and
    // holds until the next NewFrame, so it must be compared before build is called again.
    const ImDrawData* build(const Frame& f) {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        list->PushClipRect(ImVec2(0, 0), ImVec2(f.clipRight, 200));
        list->AddRectFilled(ImVec2(f.x, 10), ImVec2(f.x + 50, 60), f.colour, 4);
        // The texture number is a mere handle: nothing here renders, so it is never looked up.
        list->AddImage(reinterpret_cast<ImTextureID>(f.texture), ImVec2(0, 100), ImVec2(64, 164));
        if (f.extra) list->AddLine(ImVec2(0, 0), ImVec2(10, 10), IM_COL32_WHITE);
        list->PopClipRect();
        ImGui::Render();
        return ImGui::GetDrawData();
    }

    ImGuiContext* context_ = nullptr;
};

}  // namespace

TEST_F(DrawDataSnapshotTest, TheSameFrameTwiceIsTheSameAndEveryDrawnDifferenceIsNot) {
    struct Row {
        const char* name;
        std::function<void(Frame&)> edit;
    };
    const Row rows[] = {
        {"a shape moved by a pixel", [](Frame& f) { f.x += 1; }},
        {"a colour", [](Frame& f) { f.colour = IM_COL32(255, 0, 0, 254); }},
        {"a texture", [](Frame& f) { f.texture = 8; }},
        {"a clip rectangle", [](Frame& f) { f.clipRight = 199; }},
        {"one more shape", [](Frame& f) { f.extra = true; }},
    };
    for (const Row& row : rows) {
        DrawDataSnapshot snapshot;
        Frame frame;
        // differs both compares and remembers, so the order of these four calls is the test: new,
        // same, edited, same again.
        EXPECT_TRUE(snapshot.differs(build(frame))) << row.name << ": the first frame is always drawn";
        EXPECT_FALSE(snapshot.differs(build(frame))) << row.name;
        row.edit(frame);
        EXPECT_TRUE(snapshot.differs(build(frame))) << row.name;
        EXPECT_FALSE(snapshot.differs(build(frame))) << row.name << ": remembered once seen";
    }
}
