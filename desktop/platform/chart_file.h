// The chart file (.chf, doc/formats/chf.md): a chart record as text.
//
// A magic line with the version, then one line per field in the C locale,
// doubles in their shortest round-trip form, texts quoted with escapes, and
// an end line; reading it back gives the same record.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/chart_record.h"

// The first line of every chart file.
inline constexpr char kChartFileMagic[] = "ZAV chart file 1";

// The record as the file's bytes.
QByteArray chart_file_bytes(const ChartRecord& record);
// Reads a chart file's bytes into *record; false (and *record untouched) when
// they are no chart file of this version.
bool parse_chart_file(const QByteArray& bytes, ChartRecord* record);

// Writes the record to `path` atomically; false on failure, the old file then
// untouched.
bool write_chart_file(const ChartRecord& record, const QString& path);
// Reads `path`; false when it cannot be read or is no chart file.
bool read_chart_file(const QString& path, ChartRecord* record);
