#pragma once

// The evaluative expressions the rule-base benchmarks fill their cells with,
// abbreviated as the data rule bases hold them.

inline constexpr const char* kLabelTexts[] = {
    "sm", "ex sm", "si sm", "ve sm", "ra sm", "ml sm", "ro sm", "qr sm", "vr sm",
    "bi", "ex bi", "si bi", "ve bi", "ra bi", "ml bi", "ro bi", "qr bi", "vr bi",
    "me", "ml me", "ro me", "qr me", "vr me", "ze",    "ro ze"};
