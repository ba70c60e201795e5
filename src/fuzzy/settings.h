#pragma once

#include "fuzzy/ling_term.h"
#include "fuzzy/syntax_error.h"
#include "fuzzy/universe.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFuzzySet;
class CFuzzyParamSet;
class CFuzzyDiscreteSet;
class C1ArgOper;
class C2ArgOper;
class CFEParser;
class CRecogniser;
class CSettings;

// A named list entry: one or two names (lookups accept either) and the owned
// element.
template <class T> class CNamedElement {
public:
    CNamedElement(std::string name, std::unique_ptr<T> element_)
        : names{std::move(name)}, element(std::move(element_))
    {
    }
    CNamedElement(std::string name, std::string secondName, std::unique_ptr<T> element_)
        : names{std::move(name), std::move(secondName)}, element(std::move(element_))
    {
    }
    CNamedElement(std::vector<std::string> names_, std::unique_ptr<T> element_)
        : names(std::move(names_)), element(std::move(element_))
    {
    }
    CNamedElement(const CNamedElement&) = delete;
    CNamedElement& operator=(const CNamedElement&) = delete;

    const std::string& GetName() const { return names.front(); }

    std::vector<std::string> names; // first name, then the optional second one
    std::unique_ptr<T> element;
};

using CUserTermArray = std::vector<std::unique_ptr<CNamedElement<CFuzzySet>>>;
using CModifierArray = std::vector<std::unique_ptr<CNamedElement<C1ArgOper>>>;
using CConnectiveArray = std::vector<std::unique_ptr<CNamedElement<C2ArgOper>>>;

// These two keep the definition of the grammar-driven reader out of this
// header. CreateFEParser makes the parser a
// settings object owns.
struct CFEParserDeleter {
    void operator()(CFEParser* parser) const;
};
using CFEParserPtr = std::unique_ptr<CFEParser, CFEParserDeleter>;
CFEParserPtr CreateFEParser(CSettings* owner);

// How the texts of one variable are understood: its context and the reader of
// its expression texts.
class CSettings {
public:
    CSettings(double low, double high);
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    virtual const char* GetTypeName() const = 0;
    virtual ~CSettings();
    // True for variables whose values are crisp; no settings kind is.
    virtual bool IsSingleton() const;
    // None when text is well formed, otherwise the error, owned by the caller.
    virtual std::unique_ptr<ESyntax> CheckSyntax(const std::string& text);

    // Reads text back into a term record; false when the text is not one
    // term (out.hedge then tells a trailing hedge).
    bool ParseTerm(const std::string& text, CLingTerm& out);

    double GetLow() const { return context.intervals[0].low; }
    double GetHigh() const { return context.intervals[0].high; }

    CUniverse context; // one interval [low, high]
    CFEParserPtr parser;
};

// User vocabulary: user terms, modifiers and connectives, and the hand-written
// expression reader and recogniser over them.
class CBasicSettings : public CSettings {
public:
    CBasicSettings(double low, double high);
    ~CBasicSettings() override;

    const char* GetTypeName() const override;

    // Expression text into a discrete set of pointCount points over the
    // context; owned by the caller. Raises ESyntax.
    virtual CFuzzyDiscreteSet* ParseToFuzzySet(const std::string& text, int pointCount);
    // Set of a standard term (kind 0..11, hedge -1..7) on the normalised
    // universe, owned by the caller; none for kinds without standard terms.
    virtual std::unique_ptr<CFuzzyParamSet> MakeTermSet(int kind, int hedge);
    // The fuzzy number "about x" (x in context units) on the normalised universe.
    virtual std::unique_ptr<CFuzzyParamSet> MakeAboutSet(double x);
    // Text into a term record: 0 when a standard atomic term was read, else -1.
    virtual int ScanTerm(const std::string& text, CLingTerm& out);
    // Appends copies of other's user terms, re-based on this context.
    virtual void CopyUserTerms(const CSettings& other);
    // The user term in which x has the highest membership (the first of
    // equals); false when there are no user terms.
    virtual bool BestUserTerm(double x, CLingTerm& out);

    // Name lookups at a text cursor: 100 + i for standard entry i, 0..99 an
    // index into the own list, -1 no match. A match advances the cursor.
    virtual int LookupAtomic(const char*& cursor);
    virtual int LookupHedge(const char*& cursor);
    virtual int LookupConnective(const char*& cursor);

    // Checks a text left to right and returns its canonical form, up to the
    // first error; never raises.
    virtual std::string Normalize(const std::string& text);
    // The recogniser's rules for the words of this vocabulary: a match moves
    // the recogniser past the word and writes its canonical form. No hedge
    // or connective is no error; no atomic term raises ESyntax.
    virtual bool RecognizeHedge(CRecogniser& recogniser);
    virtual bool RecognizeConnective(CRecogniser& recogniser);
    virtual bool RecognizeAtomic(CRecogniser& recogniser);

    CUserTermArray userTerms;
    CModifierArray modifiers;
    CConnectiveArray connectives;
    int symmetric = 0; // 1 when the context is [-h, h]
};

// Basic settings with two power modifiers and triangular user terms spread
// over the context as its atomic terms.
class CTriangSettings : public CBasicSettings {
public:
    CTriangSettings(double low, double high);
    ~CTriangSettings() override;

    const char* GetTypeName() const override;
};
