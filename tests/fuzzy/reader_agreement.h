#pragma once

// The two readers of value texts side by side: the grammar-driven reader
// (CheckSyntax, ParseTerm) and the hand-written set reader (ParseToFuzzySet,
// ScanTerm). Shared by the table test and the differential fuzz target.

#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/syntax_error.h"

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// What each reader made of one text.
struct ReaderVerdicts {
    bool grammarAccepts = false;
    bool setReaderAccepts = false;
    std::string setReaderError; // message when the set reader refused
    // The term record of each reader: the grammar's when it reads one
    // evaluative term (atomic 0..3), the scanner's when it found one.
    bool grammarTerm = false;
    bool scannedTerm = false;
    CLingTerm grammar;
    CLingTerm scanned;
};

inline ReaderVerdicts ReadWithBoth(CLinguisticSettings& settings, const std::string& text)
{
    ReaderVerdicts v;
    v.grammarAccepts = settings.CheckSyntax(text) == nullptr;
    try {
        std::unique_ptr<CFuzzyDiscreteSet> set(settings.ParseToFuzzySet(text, 11));
        v.setReaderAccepts = true;
    } catch (const ESyntax& e) {
        v.setReaderError = e.message;
    }
    v.grammarTerm = settings.ParseTerm(text, v.grammar) && v.grammar.atomic >= kAtomicSmall &&
                    v.grammar.atomic <= kAtomicZero;
    try {
        v.scannedTerm = settings.ScanTerm(text, v.scanned) == 0;
    } catch (const ESyntax&) {
        v.scannedTerm = false;
    }
    return v;
}

// The text with every tab and other control character made a space, and a
// space before each sign that follows a word (not the sign of a number's
// exponent, as in "1e+5").
inline std::string SpacedForSetReader(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const bool exponent = out.size() >= 2 && (out.back() == 'e' || out.back() == 'E') &&
                              (std::isdigit(static_cast<unsigned char>(out[out.size() - 2])) ||
                               out[out.size() - 2] == '.');
        if ((c == '+' || c == '-') && !out.empty() && out.back() != ' ' && out.back() != '(' &&
            !exponent)
            out += ' ';
        out += code >= 1 && code < 32 ? ' ' : c;
    }
    return out;
}

// The text in the words the set reader sees (parentheses set off, runs of
// spaces collapsed: "very  roughly" is its widest hedge) with the operands
// only the set reader takes made ones the grammar takes as well: an own
// modifier ("not", "no") before "about x", "undef" or "ignor" is dropped, and
// each of these operands becomes "( sm or bi )", also where the number
// follows "about" without a space.
inline std::string WithGrammarOperands(const std::string& text)
{
    std::string spaced;
    for (const char c : text) {
        if (c == '(' || c == ')')
            spaced += std::string(" ") + c + " ";
        else
            spaced += c;
    }
    std::vector<std::string> words;
    std::istringstream in(spaced);
    for (std::string word; in >> word;) {
        // The set reader reads a number right after "about" as well.
        if (word.size() > 5 && word.compare(0, 5, "about") == 0) {
            words.push_back("about");
            word.erase(0, 5);
        }
        words.push_back(word);
    }
    auto special = [&](std::size_t i) {
        return i < words.size() &&
               (words[i] == "about" || words[i] == "undef" || words[i] == "ignor");
    };
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if ((words[i] == "not" || words[i] == "no") && special(i + 1))
            continue;
        if (special(i)) {
            if (words[i] == "about")
                ++i;
            out += " ( sm or bi )";
            continue;
        }
        out += " " + words[i];
    }
    return out;
}

// Whether the grammar takes text once signs are dropped that repeat an
// earlier sign of the same kind, or moved to the start of an earlier word
// (from before the term to before its hedge). One sign at a time, each step
// taken only when the grammar then reads further into the text.
inline bool GrammarTakesWithSignsMoved(CLinguisticSettings& settings, std::string text)
{
    auto errorAt = [&settings](const std::string& t) {
        const std::unique_ptr<ESyntax> error = settings.CheckSyntax(t);
        return error == nullptr ? -1 : error->position;
    };
    int reached = errorAt(text);
    while (reached != -1) {
        std::vector<std::string> steps;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c != '+' && c != '-')
                continue;
            const std::string without = text.substr(0, i) + text.substr(i + 1);
            if (text.find(c) != i)
                steps.push_back(without);
            for (std::size_t j = 0; j < i; ++j) {
                if (j == 0 || text[j - 1] == ' ' || text[j - 1] == '(')
                    steps.push_back(without.substr(0, j) + c + without.substr(j));
            }
        }
        bool further = false;
        for (const std::string& step : steps) {
            const int at = errorAt(step);
            if (at == -1)
                return true;
            if (at > reached) {
                text = step;
                reached = at;
                further = true;
                break;
            }
        }
        if (!further)
            return false;
    }
    return true;
}

// Empty when the two readers agree on text, or differ in a way they are
// meant to; otherwise what differs, for a failure message.
inline std::string UnexplainedDifference(CLinguisticSettings& settings, const std::string& whole)
{
    // Both readers end a text at its first NUL.
    const std::string text = whole.substr(0, whole.find('\0'));
    const ReaderVerdicts v = ReadWithBoth(settings, text);
    if (v.grammarAccepts != v.setReaderAccepts) {
        // The set reader collapses runs of spaces before it reads; the
        // grammar matches "very roughly" and the other names of two or three
        // words with single spaces only.
        // The set reader takes "undef", "ignor" and fuzzy numbers as operands
        // of compounds and applies the settings' own modifiers to them (they
        // are sets like any other); the grammar takes the special values only
        // as the whole text and hedges only before evaluative terms.
        // The set reader also knows the signed names ("-small", "+bi") as
        // terms of their own, so a sign may follow the hedge, and it checks
        // only that such a sign agrees with one before the hedge: a sign given
        // twice means what it means once. The grammar takes one sign, before
        // the hedge.
        if (v.setReaderAccepts && GrammarTakesWithSignsMoved(settings, WithGrammarOperands(text)))
            return {};
        // The grammar ends a word at any character that is no letter or
        // digit and skips tabs as blanks; the set reader separates words by
        // spaces only (it sets off parentheses itself) and keeps control
        // characters as words of their own, so "sm or-ze" and "sm\tor ze"
        // are words it does not know.
        if (v.grammarAccepts && SpacedForSetReader(text) != text &&
            ReadWithBoth(settings, SpacedForSetReader(text)).setReaderAccepts)
            return {};
        return std::string("acceptance: grammar ") + (v.grammarAccepts ? "yes" : "no") +
               ", set reader " + (v.setReaderAccepts ? "yes" : "no (" + v.setReaderError + ")");
    }
    // The scanner reads a plain run of words and stops at a parenthesis;
    // such texts are then ordered by their characters.
    if (v.grammarTerm && v.grammarAccepts && text.find_first_of("()") == std::string::npos) {
        auto show = [](const CLingTerm& t) {
            return std::to_string(t.atomic) + "/" + std::to_string(t.hedge) + "/" +
                   std::to_string(t.sign);
        };
        if (!v.scannedTerm)
            return "term: grammar " + show(v.grammar) + ", scanner none";
        // The scanner orders texts along the axis, where "+sm" and "sm" are
        // one place: a plus sign leaves sign 0.
        const int grammarSign = v.grammar.sign == 1 ? 0 : v.grammar.sign;
        if (v.grammar.atomic != v.scanned.atomic || v.grammar.hedge != v.scanned.hedge ||
            grammarSign != v.scanned.sign)
            return "term: grammar " + show(v.grammar) + ", scanner " + show(v.scanned);
    }
    return {};
}
