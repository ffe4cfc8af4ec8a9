/*
 * Tells whether a frame's draw data differs from the last one kept, by flattening it into bytes
 * and comparing the two byte strings. The first call reports a difference whatever it is given,
 * and null or invalid data flattens to nothing, so two such calls in a row compare as equal.
 */
#include "Platform/UI/ImGui/DrawDataSnapshot.h"

#include <imgui.h>

#include <cstring>

namespace orvane::platform::ui {

namespace {

// Copies raw bytes, so T must be trivially copyable.
template <typename T>
void append(std::vector<std::byte>& out, const T* data, std::size_t count) {
    const std::size_t at = out.size();
    out.resize(at + sizeof(T) * count);
    // An empty buffer may have a null data pointer, which memcpy must not receive.
    if (count > 0) std::memcpy(out.data() + at, data, sizeof(T) * count);
}

template <typename T>
void append(std::vector<std::byte>& out, const T& value) {
    append(out, &value, 1);
}

}  // namespace

bool DrawDataSnapshot::differs(const ImDrawData* data) {
    scratch_.clear();
    if (data != nullptr && data->Valid) {
        append(scratch_, data->DisplayPos);
        append(scratch_, data->DisplaySize);
        append(scratch_, data->FramebufferScale);
        append(scratch_, data->CmdListsCount);
        for (int n = 0; n < data->CmdListsCount; ++n) {
            const ImDrawList* list = data->CmdLists[n];
            // Each buffer's length precedes its contents, so data shifting between buffers cannot
            // yield the same bytes.
            append(scratch_, list->VtxBuffer.Size);
            append(scratch_, list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.Size));
            append(scratch_, list->IdxBuffer.Size);
            append(scratch_, list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.Size));
            append(scratch_, list->CmdBuffer.Size);
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                // Field by field: the struct's padding is not ours to compare.
                append(scratch_, cmd.ClipRect);
                // Only the id is compared; new pixels under an old id do not count.
                append(scratch_, cmd.TextureId);
                append(scratch_, cmd.VtxOffset);
                append(scratch_, cmd.IdxOffset);
                append(scratch_, cmd.ElemCount);
                append(scratch_, cmd.UserCallback);
                append(scratch_, cmd.UserCallbackData);
            }
        }
    }
    const bool same =
        has_ && scratch_.size() == last_.size() && std::memcmp(scratch_.data(), last_.data(), scratch_.size()) == 0;
    // Swapping keeps both allocations for reuse; the old bytes are cleared on the next call.
    if (!same) last_.swap(scratch_);
    has_ = true;
    return !same;
}

}  // namespace orvane::platform::ui
