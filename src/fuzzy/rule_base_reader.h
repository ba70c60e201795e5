#pragma once

#include <memory>
#include <string>
#include <string_view>

class CRuleBase;

// What reading a rule base file gives: the base, or the first error with the
// line it was found on.
struct RuleBaseReadResult {
    std::unique_ptr<CRuleBase> base; // null after an error
    int errorLine = 0;               // 1-based; 0 for an error of the whole file
    std::string error;               // empty after success
    int firstRuleLine = 0;           // line of rule 0; rule r is on line firstRuleLine + r

    // "line N: message", or the message alone for an error of the whole file.
    std::string ErrorText() const;
};

// Reads the text of a rule base file as SaveRuleBase writes it: the optional
// comment block, the header, the variable blocks (linguistic settings with
// their user terms, triangular and basic settings, aliases of another
// variable's settings) and the rules, "#" marking a disabled one. Writing the
// base again gives the same text. Lines may also end in CR LF. Every
// departure from the format is an error with its line; nothing is guessed.
RuleBaseReadResult ReadRuleBase(std::string_view text);

// ReadRuleBase on the file at path. A path that is no regular file, cannot be
// read or holds 2 GiB or more gives an error of the whole file.
RuleBaseReadResult LoadRuleBase(const std::string& path);
