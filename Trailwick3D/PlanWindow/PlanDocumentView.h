#pragma once
// What the plan's document shows over the window: the last thing it said
// (a file saved, a file refused, a damaged autosave moved aside), and the
// small sheets it asks with: the van profile for a new plan, a typed path
// when the desktop has no file dialog, and Save / Don't Save / Cancel
// before work in no file would be left behind.

#include "Platform/FileChooser/TypedPathChooser.h"
#include "Platform/UI/BuildContext.h"
#include "Platform/UI/Element.h"
#include "Trailwick3D/PlanWindow/PlanDocument.h"

namespace trailwick::plan {

class PlanDocumentView {
 public:
    /// `typedPath`: the window's own path field, when the chooser has one.
    PlanDocumentView(PlanDocument& document, orvane::platform::TypedPathChooser* typedPath)
        : document_(document), typedPath_(typedPath) {}

    /// A layer to put over the window's content; empty space passes the pointer through.
    orvane::platform::ui::Element body(orvane::platform::ui::BuildContext& ctx);

 private:
    orvane::platform::ui::Element noticeLine();
    orvane::platform::ui::Element newPlanSheet();
    orvane::platform::ui::Element typedPathSheet(orvane::platform::ui::BuildContext& ctx);
    orvane::platform::ui::Element saveQuestionSheet();

    PlanDocument& document_;
    orvane::platform::TypedPathChooser* typedPath_;
};

}  // namespace trailwick::plan
