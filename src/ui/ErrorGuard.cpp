/*
 * Turns any exception into error-box text and runs actions so that none escapes: Guarded catches,
 * asks ErrorMessage for the text and hands it to the message service.
 */
#include "ui/ErrorGuard.h"

#include "platform/Errors.h"
#include "platform/Services.h"

QString ErrorMessage(const std::exception_ptr& error)
{
  try {
    // Rethrowing recovers the exception's type, and the catch order picks the most specific text.
    std::rethrow_exception(error);
  } catch (const ECatoptric& e) {
    return e.Message;
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("An unknown error stopped the action.");
  }
}

bool Guarded(const std::function<void()>& action) noexcept
{
  try {
    action();
    return true;
  } catch (...) {
    const QString text = ErrorMessage(std::current_exception());
    try {
      GetServices().Messages->ShowError(text);
    } catch (...) {
      // The error box itself failed: nothing is left to tell the user with.
    }
    return false;
  }
}
