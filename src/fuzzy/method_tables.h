#pragma once

#include <array>
#include <string_view>

// The inference and defuzzification methods a rule base can name. Nothing in
// this program infers or defuzzifies: a rule base only records its choice and
// the file names it. Each method therefore has an identity (the enumerator)
// instead of a function; table entries that share an identity stand for the
// same method.

enum class InferenceFunction {
    FuzzyApproximationLogical,
    LogicalDeduction,
    LogicalInferenceFuzzy,
    FuzzyApproximationFunctional,
    FuzzyApproximationFuncProd,
    FuzzyApproximationFuncLuk,
    FunctionalInferenceFuzzy,
    TakagiSugenoInference,
    LogicalDeductionFallback,
    FuzzyApproximationLogicalFallback,
};

enum class DefuzzFunction {
    SimpleCenterOfGravity,
    ModifiedCenterOfGravity,
    SimpleDefuzzLingExpression,
    DefuzzLingExpression,
    MeanOfMaxima,
    SmoothDefuzzLingExpression,
};

struct InferenceMethodEntry {
    const char* name; // written after "InfMethod="
    InferenceFunction function;
    const char* code;
    const char* description;
};

struct DefuzzMethodEntry {
    const char* name; // written after "DefuzzMethod="
    DefuzzFunction function;
    const char* code;
    const char* description;
};

inline constexpr std::array<InferenceMethodEntry, 10> InferenceMethodTable{{
    {"Fuzzy_Approximation-logical", InferenceFunction::FuzzyApproximationLogical, "LLogInfCrisp",
     "Fuzzy Approximation (CNF)"},
    {"Logical_Deduction", InferenceFunction::LogicalDeduction, "LLogInfPreCrisp",
     "Perception-based Logical Deduction"},
    {"LLogInfFuz", InferenceFunction::LogicalInferenceFuzzy, "LLogInfFuz", "LLogInfFuz"},
    {"Fuzzy_Approximation-functional", InferenceFunction::FuzzyApproximationFunctional,
     "LZadInfCrisp", "Fuzzy Approximation (DNF) with Minimum"},
    {"Fuzzy_Approximation-func_prod", InferenceFunction::FuzzyApproximationFuncProd,
     "LZadInfCrispProd", "Fuzzy Approximation (DNF) with Product"},
    {"Fuzzy_Approximation-func_luk", InferenceFunction::FuzzyApproximationFuncLuk,
     "LZadInfCrispLuk", "Fuzzy Approximation (DNF) with Lukasiewicz"},
    {"LZadInfFuz", InferenceFunction::FunctionalInferenceFuzzy, "LZadInfFuz", "LZadInfFuz"},
    {"Takagi-Sugeno Inference", InferenceFunction::TakagiSugenoInference, "LLinCInfCrisp",
     "Takagi-Sugeno Inference"},
    // The logical methods, and the functional approximation over every fired
    // rule where their conclusions contradict one another.
    {"Logical_Deduction-fallback", InferenceFunction::LogicalDeductionFallback,
     "LLogInfPreCrispFallback", "Perception-based Logical Deduction, else Fuzzy Approximation"},
    {"Fuzzy_Approximation-logical-fallback", InferenceFunction::FuzzyApproximationLogicalFallback,
     "LLogInfCrispFallback", "Fuzzy Approximation (CNF), else Fuzzy Approximation (DNF)"},
}};

// Five of the same methods in the order a user is offered them. The variable
// constructor takes entry 0 (Logical_Deduction); the F-transform result takes
// entry 2 (Fuzzy_Approximation-functional).
inline constexpr std::array<InferenceMethodEntry, 5> FunctionalMethodList{{
    InferenceMethodTable[1],
    InferenceMethodTable[0],
    InferenceMethodTable[3],
    InferenceMethodTable[4],
    InferenceMethodTable[5],
}};

// Entry 2 (SimpDefuzzLingExpression) is the default of every rule base; the
// F-transform result uses entry 0 (SimpleCenterOfGravity).
inline constexpr std::array<DefuzzMethodEntry, 6> DefuzzMethodTable{{
    {"SimpleCenterOfGravity", DefuzzFunction::SimpleCenterOfGravity, "SimpleCOG",
     "Simple Center Of Gravity (COG)"},
    {"ModifiedCenterOfGravity", DefuzzFunction::ModifiedCenterOfGravity, "ModCOG",
     "Modified Center Of Gravity"},
    {"SimpDefuzzLingExpression", DefuzzFunction::SimpleDefuzzLingExpression,
     "SimpDefuzzLingExpression", "Simple Defuzzification of Linguistic Expressions (DEE)"},
    {"DefuzzLingExpression", DefuzzFunction::DefuzzLingExpression, "DefuzQESK",
     "Defuzzification of Linguistic Expressions"},
    {"MeanOfMaxima", DefuzzFunction::MeanOfMaxima, "MOM", "Mean Of Maxima (MOM)"},
    {"Smooth Deffuz Ling Expr", DefuzzFunction::SmoothDefuzzLingExpression, "SmoothDeffuzLingExpr",
     "Smooth Deffuzification of Linguistic Expressions"},
}};

// The first table entry with the given written name; null when none has it.
const InferenceMethodEntry* FindInferenceMethod(std::string_view name);
const DefuzzMethodEntry* FindDefuzzMethod(std::string_view name);

// The first InferenceMethodTable / DefuzzMethodTable entry standing for the
// same method as entry (which may come from another list); null when none does
// or entry is null.
const InferenceMethodEntry* InferenceTableEntryOf(const InferenceMethodEntry* entry);
const DefuzzMethodEntry* DefuzzTableEntryOf(const DefuzzMethodEntry* entry);
