/*
 * Checks expression text against a settings vocabulary by recursive descent: an expression is
 * primaries joined by connectives, and a primary is a parenthesised expression, "about" with a
 * number, or an optional sign and hedge before an atomic term. State is a scan position plus a
 * flag telling whether a word boundary precedes it. Recognised words are echoed in their full
 * spelling, giving a normalised text, and errors throw ESyntax.
 */
#include "fuzzy/recogniser.h"

#include "fuzzy/linguistic_settings.h"
#include "fuzzy/settings.h"
#include "fuzzy/syntax_error.h"
#include "fuzzy/text_number.h"

#include <cstring>
#include <utility>

namespace {

// Nesting the recogniser follows before it gives up; it recurses once per
// parenthesis and must stay far from the end of a thread's stack.
constexpr int kMaxRecogniserNesting = 1000;

const char* const kParserStackOverflow = "parser stack overflow";

} // namespace

CRecogniser::CRecogniser(CBasicSettings& vocabulary_, std::string text, bool echo_)
    : vocabulary(vocabulary_), scanText(std::move(text)), echo(echo_)
{
}

bool CRecogniser::Match(const char* word, bool needBoundaryBefore, bool needBoundaryAfter,
                        bool echoWord)
{
    const int size = static_cast<int>(scanText.size());
    // Leading spaces are skipped and count as a boundary, except when the word itself starts with
    // a space.
    if (word[0] != ' ') {
        int p = scanPos;
        while (p < size && scanText[p] == ' ')
            ++p;
        if (p > scanPos) {
            afterSpace = true;
            scanPos = p;
        }
    }
    // Besides skipped spaces, a boundary comes from callers setting afterSpace after "(" or a
    // sign, so "(small" and "-small" pass.
    if (needBoundaryBefore && !afterSpace)
        return false;
    const auto n = static_cast<int>(std::strlen(word));
    if (size - scanPos < n || scanText.compare(scanPos, n, word) != 0)
        return false;
    if (needBoundaryAfter) {
        const int next = scanPos + n;
        // A word ends at end of text, a space or ')': "small)" matches small, "smaller" does not.
        if (next < size && scanText[next] != ' ' && scanText[next] != ')')
            return false;
    }
    scanPos += n;
    afterSpace = false;
    if (echoWord)
        AppendEcho(word, 0);
    return true;
}

bool CRecogniser::Match(const std::string& word, bool needBoundaryBefore, bool needBoundaryAfter,
                        bool echoWord)
{
    // An empty name would match anywhere, so it never matches.
    return !word.empty() && Match(word.c_str(), needBoundaryBefore, needBoundaryAfter, echoWord);
}

bool CRecogniser::MatchStandard(const CTermName& entry, const char* suffix)
{
    if (Match(entry.full, true, true, false) || Match(entry.abbreviation, true, true, false)) {
        // The full name is echoed even when the abbreviation matched, so the echo spells every
        // standard word out.
        AppendEcho(entry.full, 0);
        if (*suffix != '\0')
            AppendEcho(suffix, 0);
        return true;
    }
    return false;
}

bool CRecogniser::AtEnd()
{
    const int size = static_cast<int>(scanText.size());
    int p = scanPos;
    while (p < size && scanText[p] == ' ')
        ++p;
    if (p > scanPos) {
        afterSpace = true;
        scanPos = p;
    }
    return scanPos >= size;
}

void CRecogniser::Fail(const char* message) const
{
    throw ESyntax(message, scanPos, scanText);
}

void CRecogniser::AppendEcho(const char* text, int length)
{
    if (!echo)
        return;
    // Length 0 means a whole C string; a positive length copies a slice, as for a number inside
    // the text.
    if (length == 0)
        echoText += text;
    else
        echoText.append(text, static_cast<std::size_t>(length));
}

bool CRecogniser::RecognizeExpression()
{
    if (!RecognizePrimary())
        return false;
    while (vocabulary.RecognizeConnective(*this)) {
        if (!RecognizePrimary())
            return false;
    }
    // A closing parenthesis ends this level; stepping back after the space skip leaves it for the
    // enclosing RecognizePrimary to match and echo.
    if (Match(")", false, false, false)) {
        --scanPos; // the enclosing parenthesis takes it
        return true;
    }
    if (!AtEnd())
        Fail("connective expected");
    return true;
}

bool CRecogniser::RecognizePrimary()
{
    if (Match("(", true, false, true)) {
        // The depth is checked before recursing, so deeply nested input throws instead of
        // exhausting the stack.
        if (nesting >= kMaxRecogniserNesting)
            Fail(kParserStackOverflow);
        ++nesting;
        afterSpace = true;
        const bool inner = RecognizeExpression();
        --nesting;
        if (!inner)
            return false;
        if (Match(")", false, false, true))
            return true;
        // RecognizeExpression returns true only at ')' or at end of text, so no ')' here means the
        // text ran out.
        if (AtEnd())
            Fail("missing right parenthesis");
        return false;
    }
    if (Match("about", true, false, true)) {
        const int size = static_cast<int>(scanText.size());
        // At least one space must follow "about"; several are echoed as one, so "about   3.5"
        // echoes "about 3.5".
        if (scanPos >= size || scanText[scanPos] != ' ')
            Fail("Space required");
        AppendEcho(" ", 0);
        while (scanPos < size && scanText[scanPos] == ' ')
            ++scanPos;
        const char* start = scanText.c_str() + scanPos;
        double x = 0.0;
        const char* stop = ReadDouble(start, x);
        // stop equal to start means ReadDouble read no number.
        if (stop == start)
            Fail("Number expected");
        const auto length = static_cast<int>(stop - start);
        AppendEcho(start, length);
        scanPos += length;
        afterSpace = false;
        // The number is in context units; the negated test also rejects NaN.
        if (!(x >= vocabulary.GetLow() && x <= vocabulary.GetHigh()))
            Fail("fuzzy number out of context");
        return true;
    }
    RecognizeSign();
    return vocabulary.RecognizeAtomic(*this);
}

bool CRecogniser::RecognizeSign()
{
    if (Match("-", true, false, true)) {
        afterSpace = true;
        // A minus needs a context reaching below zero; stepping back makes the error point at the
        // sign.
        if (!(vocabulary.GetLow() < 0)) {
            --scanPos;
            Fail("negative term is not allowed in this context");
        }
    } else if (Match("+", true, false, true)) {
        afterSpace = true;
    }
    // The hedge is optional, so the result is always true.
    vocabulary.RecognizeHedge(*this);
    return true;
}

// ---------------------------------------------------------------------------
// The words of each settings kind

std::string CBasicSettings::Normalize(const std::string& text)
{
    CRecogniser recogniser(*this, text);
    try {
        recogniser.RecognizeExpression();
    } catch (const ESyntax&) {
        // What was recognised up to the error is the answer.
    }
    return recogniser.EchoText();
}

bool CBasicSettings::RecognizeHedge(CRecogniser& recogniser)
{
    return recogniser.MatchAnyName(modifiers);
}

bool CBasicSettings::RecognizeConnective(CRecogniser& recogniser)
{
    return recogniser.MatchAnyName(connectives);
}

bool CBasicSettings::RecognizeAtomic(CRecogniser& recogniser)
{
    if (recogniser.MatchAnyName(userTerms))
        return true;
    recogniser.Fail("atomic term expected");
}

bool CLinguisticSettings::RecognizeHedge(CRecogniser& recogniser)
{
    for (int i = 0; i < kHedgeCount; ++i) {
        // "very roughly" before "very", as in the name lookups.
        if (i == kHedgeVery && recogniser.MatchStandard(kHedgeNames[kHedgeVeryRoughly], " "))
            return true;
        // Standard hedges are echoed with a trailing space that separates them from the next word;
        // user modifiers are tried only after all of them.
        if (recogniser.MatchStandard(kHedgeNames[i], " "))
            return true;
    }
    return CBasicSettings::RecognizeHedge(recogniser);
}

bool CLinguisticSettings::RecognizeConnective(CRecogniser& recogniser)
{
    for (int i = 0; i < kConnectiveCount; ++i) {
        if (recogniser.MatchStandard(kConnectiveNames[i], ""))
            return true;
    }
    return CBasicSettings::RecognizeConnective(recogniser);
}

bool CLinguisticSettings::RecognizeAtomic(CRecogniser& recogniser)
{
    for (int i = 0; i < kAtomicTermCount; ++i) {
        const CTermName& entry = kAtomicTermNames[i];
        // Signs are recognised on their own, before the hedge.
        if (entry.full[0] == '+' || entry.full[0] == '-' || entry.abbreviation[0] == '+' ||
            entry.abbreviation[0] == '-')
            continue;
        if (recogniser.MatchStandard(entry, ""))
            return true;
    }
    // User terms come last; when none matches, the base class throws.
    return CBasicSettings::RecognizeAtomic(recogniser);
}
