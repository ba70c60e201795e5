#pragma once

#include <cstdint>
#include <string>

class CSettings;
class CLingTerm;

// Expression tree of one value text. The grammar-driven reader builds it; the
// settings use it to check a text against the variable's context and to turn
// it into a term record. A tree lives only as long as the call that parsed it.
class ELingExpr {
public:
    static constexpr std::uint8_t Kind = 0;

    ELingExpr() = default;
    ELingExpr(const ELingExpr&) = delete;
    ELingExpr& operator=(const ELingExpr&) = delete;

    virtual ~ELingExpr() = default;
    // Identity, not structure.
    virtual bool IsSame(const ELingExpr* other) const;
    // Replaces the contents of buffer with the node's canonical text and
    // returns it. The buffer grows as needed; nothing is ever cut.
    virtual std::string& Print(std::string& buffer) const;
    virtual void GetTerm(CLingTerm& term) const;
    // True, or throws ESyntax when the node does not fit its settings.
    virtual bool Check() const;
    virtual void Rescale(double newLow, double newHigh, double oldLow, double oldHigh);
    virtual void LimitTo(double low, double high);
    virtual bool InRange(double low, double high) const;

    // Convenience: the printed text as a new string.
    std::string ToString() const;

    std::uint8_t kind = Kind;
    bool parenthesized = false;
    // Borrowed: the variable whose context and user terms the node refers to.
    CSettings* settings = nullptr;
};

class ESingletonExpr : public ELingExpr {
public:
    static constexpr std::uint8_t Kind = 1;

    explicit ESingletonExpr(double value);

    std::string& Print(std::string& buffer) const override;
    void Rescale(double newLow, double newHigh, double oldLow, double oldHigh) override;
    void LimitTo(double low, double high) override;
    bool InRange(double low, double high) const override;

    double value;
};

class ESpecialExpr : public ELingExpr {
public:
    static constexpr std::uint8_t Kind = 2;

    ESpecialExpr() { kind = Kind; }
};

class EUndefExpr : public ESpecialExpr {
public:
    static constexpr std::uint8_t Kind = 4;

    EUndefExpr() { kind = Kind; }

    std::string& Print(std::string& buffer) const override;
    void GetTerm(CLingTerm& term) const override;
};

class EIgnorExpr : public ESpecialExpr {
public:
    static constexpr std::uint8_t Kind = 5;

    EIgnorExpr() { kind = Kind; }

    std::string& Print(std::string& buffer) const override;
    void GetTerm(CLingTerm& term) const override;
};

class EFuzzyExpr : public ELingExpr {
public:
    static constexpr std::uint8_t Kind = 3;

    EFuzzyExpr() { kind = Kind; }
};

class ETerm : public EFuzzyExpr {
public:
    static constexpr std::uint8_t Kind = 7;

    ETerm() { kind = Kind; }
};

// A term that carries a hedge code (-1 none, 0..7 the hedges, 8 negation,
// 10 about).
class EModifTerm : public ETerm {
public:
    static constexpr std::uint8_t Kind = 6;

    explicit EModifTerm(int hedge);

    // The hedge text alone, with its trailing space.
    std::string& Print(std::string& buffer) const override;

    std::int8_t hedge;
};

class EFuzzyTerm : public EModifTerm {
public:
    static constexpr std::uint8_t Kind = 9;

    EFuzzyTerm(CSettings* settings, int hedge, int atom);

    std::string& Print(std::string& buffer) const override;
    void GetTerm(CLingTerm& term) const override;
    bool Check() const override;

    std::int8_t sign = 0; // -1 "-", +1 "+", 0 none
    std::int8_t atom;     // 0 small, 1 medium, 2 big
};

class EFuzzyNumber : public EModifTerm {
public:
    static constexpr std::uint8_t Kind = 10;

    EFuzzyNumber(CSettings* settings, int hedge, double value);

    std::string& Print(std::string& buffer) const override;
    void GetTerm(CLingTerm& term) const override;
    bool Check() const override;
    void Rescale(double newLow, double newHigh, double oldLow, double oldHigh) override;
    void LimitTo(double low, double high) override;
    bool InRange(double low, double high) const override;

    double value;
};

class EZeroTerm : public EModifTerm {
public:
    static constexpr std::uint8_t Kind = 11;

    explicit EZeroTerm(int hedge);

    std::string& Print(std::string& buffer) const override;
    void GetTerm(CLingTerm& term) const override;

    std::int8_t sign = 0;
};

class EUserTerm : public ETerm {
public:
    static constexpr std::uint8_t Kind = 8;

    EUserTerm(CSettings* settings, int termIndex);

    // The first name of the user term; nothing without settings.
    std::string& Print(std::string& buffer) const override;
    void GetTerm(CLingTerm& term) const override;

    std::int32_t termIndex;
};

// Two operands joined by "and" (0) or "or" (1). Owns both operands.
class EBinaryExpr : public EFuzzyExpr {
public:
    static constexpr std::uint8_t Kind = 12;

    EBinaryExpr(ELingExpr* left, int connective, ELingExpr* right);
    ~EBinaryExpr() override;

    std::string& Print(std::string& buffer) const override;
    void GetTerm(CLingTerm& term) const override;

    ELingExpr* left;
    ELingExpr* right;
    std::uint8_t connective;
};

// Printed hedge text: "" for none, "about " for 10, "no " for 8, otherwise the
// full hedge name and one space.
const char* HedgePrintText(int hedge);
