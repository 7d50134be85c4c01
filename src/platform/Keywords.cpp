/*
 * Joins words for a message: commas between them, "or" before the last.
 */
#include "platform/Keywords.h"

QString ChoiceText(const QStringList& words)
{
  QString text;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (i > 0)
      text += i + 1 == words.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
    text += words[i];
  }
  return text;
}
