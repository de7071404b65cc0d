#pragma once

#include <QString>

#include <string>

// Case folding the Turkish way: I and ı are one letter, İ and i another. Used by filters that
// ignore case and by the folded keys kept in the stored table, which must agree exactly.
// Plain functions of their arguments: any thread may call them.
namespace turkish {

// Folds text to the small letters: A-Z to a-z except I to ı; İ to i; Ç Ğ Ö Ş Ü Â Î Û to their
// small letters. Every other character stays as it is.
QString fold(const QString& text);

// fold() on UTF-8 text, appending to out: what the engine's scans use to compare without
// building a QString per record.
void foldUtf8(const char* text, std::size_t size, std::string& out);

// An SQL expression, made of built-in functions only, that computes fold() of the column,
// so that any SQLite tool maintains an index over it. column is an identifier of ours, never
// outside input.
QString foldSqlExpression(const QString& column);

// The same for a PostgreSQL server: built-in functions only, and a result in the "C" collation,
// whose order is the order of the bytes, so that an index over it serves prefix ranges.
QString foldServerSqlExpression(const QString& column);

}  // namespace turkish
