/*
 * Checks the parsing and validation of mining parameters given as text. ParseParam reads one
 * number, and CheckParam keeps that number within (0, 1]. CheckParams checks a whole MiningParams:
 * it writes a message to the host for each refused visible field and returns the typed
 * CheckedParams only when none is refused.
 */
#include "mining/params.h"

#include <gtest/gtest.h>

#include "recording_host.h"

TEST(ParseParam, ReadsDecimalNumbersWithCommaOrPoint)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // A comma acts as the decimal point, and surrounding spaces, a sign and an exponent are
    // accepted. Inf, nan, trailing text and a second separator are refused.
    const Case cases[] = {
        {"0.25", true, 0.25}, {"0,25", true, 0.25}, {" 0.5 ", true, 0.5}, {"1", true, 1.0},
        {".5", true, 0.5},    {"+0.2", true, 0.2},  {"-0.2", true, -0.2}, {"1e-3", true, 0.001},
        {"", false, 0},       {"  ", false, 0},     {"abc", false, 0},    {"0.2x", false, 0},
        {"inf", false, 0},    {"nan", false, 0},    {"0.2.1", false, 0},  {"1,000,5", false, 0},
    };
    for (const Case& c : cases) {
        // -99 marks the output as untouched, because a refused text must not write to value.
        double value = -99.0;
        EXPECT_EQ(ParseParam(c.text, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -99.0) << c.text;
    }
}

TEST(CheckParam, AcceptsOnlyNumbersInTheHalfOpenUnitInterval)
{
    // The interval is open at 0 and closed at 1: 1 passes, while 0 and 1.0000001 fail.
    EXPECT_TRUE(CheckParam("0,25"));
    EXPECT_TRUE(CheckParam("1"));
    EXPECT_TRUE(CheckParam("0.005"));
    EXPECT_FALSE(CheckParam("0"));
    EXPECT_FALSE(CheckParam("1.5"));
    EXPECT_FALSE(CheckParam("1.0000001"));
    EXPECT_FALSE(CheckParam("-0.5"));
    EXPECT_FALSE(CheckParam(""));
}

TEST(CheckParams, ChecksOnlyTheVisibleFieldsOfTheMethodRFirst)
{
    struct Case {
        MiningMethod method;
        std::string r, gamma, alpha, gammaFT;
        bool gammaVisible;
        std::vector<std::string> lines;
    };
    // The first case passes although alpha and gammaFT are no numbers, because they are hidden for
    // the linguistic method. Under FTransform, bad r and gamma texts are ignored. A gammaFT of 2
    // is reported as Wrong gamma parameter, and an alpha of 0 as Wrong r parameter.
    const std::vector<Case> cases = {
        {MiningMethod::Linguistic, "0.005", "0.2", "x", "x", true, {}},
        {MiningMethod::Linguistic,
         "0",
         "1.5",
         "",
         "",
         true,
         {"Wrong r parameter", "Wrong gamma parameter"}},
        {MiningMethod::Linguistic, "0.1", "", "", "", true, {"Wrong gamma parameter"}},
        // the symmetrical quantifier hides gamma: not validated
        {MiningMethod::Linguistic, "0.1", "", "", "", false, {}},
        {MiningMethod::FTransform, "bad", "bad", "0.2", "2", false, {"Wrong gamma parameter"}},
        {MiningMethod::FTransform, "", "", "0", "0.3", false, {"Wrong r parameter"}},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        MiningParams p;
        p.method = c.method;
        p.rText = c.r;
        p.gammaText = c.gamma;
        p.alphaText = c.alpha;
        p.gammaFTText = c.gammaFT;
        const bool linguistic = c.method == MiningMethod::Linguistic;
        // Each field is visible only for its own method, and gamma additionally only when the case
        // allows it.
        p.rVisible = linguistic;
        p.gammaVisible = linguistic && c.gammaVisible;
        p.alphaVisible = !linguistic;
        p.gammaFTVisible = !linguistic;
        // has_value is true exactly when no message was written.
        EXPECT_EQ(CheckParams(host, p).has_value(), c.lines.empty());
        EXPECT_EQ(host.lines, c.lines);
    }
}

TEST(CheckParams, TypesTheChoicesOnce)
{
    RecordingHost host;
    MiningParams p;
    p.rText = "0,005";
    p.gammaText = "0.2";
    const DescriptionRange ranges[] = {DescriptionRange::All, DescriptionRange::AtomicWithMlVe,
                                       DescriptionRange::AtomicOnly};
    // rangeIndex 0, 1 and 2 select the three ranges in the order of the array.
    for (int i = 0; i < 3; ++i) {
        p.rangeIndex = i;
        EXPECT_EQ(CheckParams(host, p)->range, ranges[i]);
    }
    p.quantifierIndex = 1;
    std::optional<CheckedParams> c = CheckParams(host, p);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->quantifier, QuantifierKind::Implicational);
    EXPECT_TRUE(c->reduction);
    // 0,005 reads as the float 0.005, and an unset maximum length types as 0.
    EXPECT_EQ(c->r, 0.005f);
    EXPECT_EQ(c->gamma, 0.2f);
    EXPECT_EQ(c->maxLength, 0);
    p.quantifierIndex = 2;
    // The symmetrical quantifier comes without reduction. With gamma hidden it types as 0, and " 3
    // " is trimmed to 3.
    p.gammaVisible = false;
    p.maxLengthText = " 3 ";
    c = CheckParams(host, p);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->quantifier, QuantifierKind::Symmetrical);
    EXPECT_FALSE(c->reduction);
    EXPECT_EQ(c->gamma, 0.0f);
    EXPECT_EQ(c->maxLength, 3);

    // F-transform: the cover and the thresholds in double precision.
    p.method = MiningMethod::FTransform;
    p.coverIndex = 1;
    p.alphaVisible = p.gammaFTVisible = true;
    p.alphaText = "0.1";
    p.gammaFTText = "0,3";
    p.maxLengthText = "bad"; // not a field of this method
    c = CheckParams(host, p);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->partition, PartitionShape::Triangular);
    // The comparison with the double literals is exact, because alpha and gammaFT are parsed in
    // double precision and not rounded through float.
    EXPECT_EQ(c->alpha, 0.1);
    EXPECT_EQ(c->gammaFT, 0.3);
    EXPECT_TRUE(host.lines.empty());
}

TEST(CheckParams, RefusesAMaximumLengthThatIsNoWholeNumberFromOne)
{
    // Zero, a negative, a fraction, trailing text and a value beyond the int range each give the
    // single max-length message.
    for (const char* text : {"0", "-1", "1.5", "x", "2x", "99999999999"}) {
        RecordingHost host;
        MiningParams p;
        p.maxLengthText = text;
        EXPECT_FALSE(CheckParams(host, p)) << text;
        EXPECT_EQ(host.lines, std::vector<std::string>{"Wrong max. length parameter"}) << text;
    }
    RecordingHost host;
    MiningParams p;
    // Blank text is no error and types as a maximum length of 0.
    p.maxLengthText = "  ";
    ASSERT_TRUE(CheckParams(host, p));
    EXPECT_EQ(CheckParams(host, p)->maxLength, 0);
}
