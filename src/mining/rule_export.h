#pragma once

// Exports of found associations for other tools: a CSV table, a JSON
// document and a function block of the Fuzzy Control Language. Each format
// makes text from one shared model; ExportRules puts it into a file.

#include <optional>
#include <string>

#include "mining/rule_export_model.h"

enum class ExportFormat { Csv, Json, Fcl };

// The format a path's extension names (.csv, .json, .fcl, any letter case).
std::optional<ExportFormat> ExportFormatOf(const std::string& path);

// Writes the export the path's extension names, atomically: a failure leaves
// no partial file and any earlier file as it was. False with a reason in
// `error` ("unknown export format", or why the file cannot be written).
bool ExportRules(const RuleExportSource& source, const std::string& path, std::string& error);
