#pragma once
// A choice the user types as a word: one table of words and what each stands for,
// read one way wherever the words are taken.

#include "platform/Errors.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

template <class T>
struct Keyword {
  const char* Word;
  T Value;
};

// What text stands for; the words are matched exactly, case and blanks included.
template <class T, std::size_t N>
std::optional<T> FindKeyword(const QString& text, const Keyword<T> (&words)[N])
{
  for (const Keyword<T>& k : words)
    if (text == QLatin1String(k.Word))
      return k.Value;
  return std::nullopt;
}

// The table's words, in its order.
template <class T, std::size_t N>
QStringList KeywordWords(const Keyword<T> (&words)[N])
{
  QStringList list;
  for (const Keyword<T>& k : words)
    list << QLatin1String(k.Word);
  return list;
}

// "a", "a or b", "a, b or c".
QString ChoiceText(const QStringList& words);

// What text stands for, or an EUserError "Unknown <what> "<text>" (a, b or c)".
template <class T, std::size_t N>
T ParseKeyword(const QString& text, const Keyword<T> (&words)[N], const char* what)
{
  if (const std::optional<T> value = FindKeyword(text, words))
    return *value;
  throw EUserError(
    QStringLiteral("Unknown %1 \"%2\" (%3)").arg(QLatin1String(what), text, ChoiceText(KeywordWords(words))));
}
