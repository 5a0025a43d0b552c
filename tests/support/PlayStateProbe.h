#pragma once
// The tests' window into a play state's own fields: what a test sets up by hand that play would
// only reach after many steps (a damage panel of every part, a throw value from elsewhere, a
// notice that never runs out).
#include "game/DamageReport.h"
#include "game/PlayState.h"

struct PlayStateProbe {
    static Throw& throwOf(PlayState& state) { return state.throw_; }
    static std::vector<DamageReportRow>& report(PlayState& state) { return state.report_; }
    static irr::u32& noticeUntil(PlayState& state) { return state.messageUntil_; }
    static irr::u32& heldMs(PlayState& state) { return state.heldMs_; }
};
