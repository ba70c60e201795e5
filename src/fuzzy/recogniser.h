#pragma once

#include <string>

class CBasicSettings;
struct CTermName;

// Checks an expression text from left to right against the vocabulary of one
// settings object and writes the text's canonical long form. The structure
// (parentheses, "about", signs, connectives between operands) is the same for
// every settings kind; the settings answer for their own words through
// RecognizeHedge, RecognizeConnective and RecognizeAtomic.
//
// A rule returns true, false, or raises ESyntax with the text and the
// position of the cursor.
class CRecogniser {
public:
    // Starts at the beginning of text; with echo, matched words are written
    // to EchoText().
    CRecogniser(CBasicSettings& vocabulary, std::string text, bool echo = true);
    CRecogniser(const CRecogniser&) = delete;
    CRecogniser& operator=(const CRecogniser&) = delete;

    // Operands joined by connectives, up to the end of the text or to a ")"
    // that the enclosing parenthesis takes.
    bool RecognizeExpression();
    // A parenthesised expression, a fuzzy number, or a signed and hedged term.
    bool RecognizePrimary();
    // An optional sign, then an optional hedge.
    bool RecognizeSign();

    // The matching primitive: unless word starts with a space, spaces at the
    // cursor are skipped first (marking a word boundary); with
    // needBoundaryBefore a boundary must have been passed, with
    // needBoundaryAfter the word must end at a space, ")" or the end of the
    // text. A match moves the cursor past the word and, with echoWord,
    // appends it.
    bool Match(const char* word, bool needBoundaryBefore, bool needBoundaryAfter, bool echoWord);
    bool Match(const std::string& word, bool needBoundaryBefore, bool needBoundaryAfter,
               bool echoWord);
    // A standard vocabulary entry by its full name or its abbreviation; the
    // full name is appended, then suffix.
    bool MatchStandard(const CTermName& entry, const char* suffix);
    // True when only spaces are left; steps over them.
    bool AtEnd();
    [[noreturn]] void Fail(const char* message) const;

    // Tries each name of each list entry, boundaries on both sides; the
    // matched name is appended as written.
    template <class Array> bool MatchAnyName(const Array& list)
    {
        for (const auto& entry : list) {
            for (const std::string& name : entry->names) {
                if (Match(name, true, true, true))
                    return true;
            }
        }
        return false;
    }

    // Appends length characters of text to the canonical form, or all of it
    // when length is 0; nothing without echo.
    void AppendEcho(const char* text, int length);

    const std::string& EchoText() const { return echoText; }

private:
    CBasicSettings& vocabulary;
    std::string scanText;
    int scanPos = 0;
    bool afterSpace = true; // a word boundary was just passed
    bool echo = true;
    std::string echoText;
    int nesting = 0; // open parentheses, bounded so that the stack is never exhausted
};
