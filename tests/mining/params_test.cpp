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
    const Case cases[] = {
        {"0.25", true, 0.25}, {"0,25", true, 0.25}, {" 0.5 ", true, 0.5}, {"1", true, 1.0},
        {".5", true, 0.5},    {"+0.2", true, 0.2},  {"-0.2", true, -0.2}, {"1e-3", true, 0.001},
        {"", false, 0},       {"  ", false, 0},     {"abc", false, 0},    {"0.2x", false, 0},
        {"inf", false, 0},    {"nan", false, 0},    {"0.2.1", false, 0},  {"1,000,5", false, 0},
    };
    for (const Case& c : cases) {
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
        p.rVisible = linguistic;
        p.gammaVisible = linguistic && c.gammaVisible;
        p.alphaVisible = !linguistic;
        p.gammaFTVisible = !linguistic;
        EXPECT_EQ(CheckParams(host, p), c.lines.empty());
        EXPECT_EQ(host.lines, c.lines);
    }
}

TEST(GetLinguisticChoice, MapsTheListItemsToCodesAndSinglePrecision)
{
    MiningParams p;
    p.rText = "0,005";
    p.gammaText = "0.2";
    const int rangeCodes[] = {2, 1, 0}; // All, Atomic with ML & VE, Atomic only
    for (int i = 0; i < 3; ++i) {
        p.rangeIndex = i;
        EXPECT_EQ(GetLinguisticChoice(p).rangeCode, rangeCodes[i]);
    }
    p.quantifierIndex = 1;
    LinguisticChoice c = GetLinguisticChoice(p);
    EXPECT_EQ(c.kind, 0);
    EXPECT_EQ(c.reduction, 1.0f);
    EXPECT_EQ(c.r, 0.005f);
    EXPECT_EQ(c.gamma, 0.2f);
    p.quantifierIndex = 2;
    p.gammaVisible = false;
    c = GetLinguisticChoice(p);
    EXPECT_EQ(c.kind, 1);
    EXPECT_EQ(c.reduction, 0.0f);
}
