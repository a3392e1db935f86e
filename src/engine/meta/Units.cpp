/*
 * Converts between normalized units and pixels and reports screen figures from one process-wide
 * state. With a view attached each call is passed on to it, otherwise the stored numbers answer.
 * Attaching or setting must come before the first read that matters, or the defaults are used.
 */
#include "engine/meta/Units.h"

#include "engine/view/View.h"

namespace Vesk {

namespace {
struct UnitState {
    // Not owned: the view must stay alive until UseView or Set replaces it.
    const View* view = nullptr;
    // A 1920 by 1080 display with the 1080 set until someone says otherwise.
    double unit = 1920;
    double top = 0.5625;
    double coefficient = 1;
};
UnitState& State() {
    static UnitState state;
    return state;
}
}  // namespace

void Units::UseView(const View* view) {
    State().view = view;
}

void Units::Set(double normalizedUnit, double top, double coefficient) {
    auto& s = State();
    // Detaching the view lets the numbers below take effect, since an attached view overrides
    // them.
    s.view = nullptr;
    s.unit = normalizedUnit;
    s.top = top;
    s.coefficient = coefficient;
}

double Units::ToPixels(double normalized) {
    const auto& s = State();
    return s.view ? s.view->ToPixels(normalized) : normalized * s.unit;
}

double Units::ToNormalized(double pixels) {
    const auto& s = State();
    return s.view ? s.view->ToNormalized(pixels) : pixels / s.unit;
}

double Units::GetTop() {
    const auto& s = State();
    return s.view ? s.view->GetTop() : s.top;
}

double Units::GetCoefficient() {
    const auto& s = State();
    return s.view ? s.view->GetCoefficient() : s.coefficient;
}

double Units::GetAspectCoefficient() {
    const auto& s = State();
    // The default top of 0.5625 gives 1, and a top of 0.75 gives 0.75.
    return s.view ? s.view->GetAspectCoefficient() : 0.5625 / s.top;
}

}  // namespace Vesk
