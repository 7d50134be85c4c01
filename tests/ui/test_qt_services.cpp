// The Qt services, the error guard and the progress window.

#include "platform/Errors.h"
#include "ui/ErrorGuard.h"
#include "ui/OutputWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/QtServices.h"
#include "ui/SetupDialog.h"
#include "ui_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

// QtFileFilter turns a form filter of description|patterns pairs, with patterns split by ';', into
// Qt's "description (patterns)" entries joined by ";;"; the last case shows the plain mapping of
// two patterns.
TEST(QtFileFilter, TurnsFormFiltersIntoQtFilters)
{
  const struct {
    QString form;
    QString qt;
  } cases[] = {
    {MainOpenPicFilter,
     "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.webp *.tif *.tiff);;"
     "Only Files   (*.bmp *.ico *.emf *.wmf);;Bitmaps (*.bmp);;Symbols (*.ico);;Encaps. Metafiles      (*.emf);;"
     "Metafiles   (*.wmf)"},
    {AnaOptOpenPicFilter,
     "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.webp *.tif *.tiff);;"
     "Only Files   (*.bmp *.ico *.emf *.wmf);;Bitmaps (*.bmp);;Symbole (*.ico);;Erweiterte Metadateien (*.emf);;"
     "Metadateien (*.wmf)"},
    {AusgabeSavePicFilter,
     "Alle Dateien (*.bmp *.ico *.emf *.wmf);;Bitmaps (*.bmp);;Symbole (*.ico);;Erweiterte Metadateien (*.emf);;"
     "Metadateien (*.wmf)"},
    {"Pictures|*.bmp;*.dib", "Pictures (*.bmp *.dib)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QtFileFilter(c.form), c.qt) << c.form.toStdString();
}

TEST(ErrorGuard, ShowsTheMessageAndGoesOn)
{
  RecordingMessages messages;
  // Only the messages slot of the services is filled, so errors land in messages.Errors; the other
  // slots are null.
  InstallServices({&messages, nullptr, nullptr, nullptr});
  const struct {
    const char* name;
    std::function<void()> action;
    const char* shown;  // null: no error
  } cases[] = {
    {"no error", [] {}, nullptr},
    {"conversion error", [] { throw EConvertError("'x' is not a valid floating point value"); },
     "'x' is not a valid floating point value"},
    {"any standard error", [] { throw std::runtime_error("disk full"); }, "disk full"},
    {"anything else", [] { throw 42; }, "An unknown error stopped the action."},
  };
  for (const auto& c : cases) {
    messages.Errors.clear();
    // Guarded must return true only when the action finished; anything thrown is shown once in the
    // error box, and a thrown value that is not an exception, such as 42, shows a fixed text.
    const bool finished = Guarded(c.action);
    EXPECT_EQ(finished, c.shown == nullptr) << c.name;
    EXPECT_EQ(messages.Errors, c.shown ? QStringList{c.shown} : QStringList{}) << c.name;
  }
  // The default services are put back so later tests do not write into this test's recorder.
  ResetServices();
}

namespace {
// A receiver whose handlers record what reached them and fail on a negative value.
struct GuardedReceiver : QObject {
  QList<int> Taken;
  // The value is recorded before the refusal, so a refused -3 still appears in Taken.
  void Take(int v)
  {
    Taken << v;
    if (v < 0)
      throw EUserError(QStringLiteral("refused %1").arg(v));
  }
  // Records 0 to mark a call that received no value.
  void Poke() { Taken << 0; }
};
}  // namespace

// ConnectGuarded must accept a member or a function object, with or without the signal's argument;
// any error thrown inside goes to the error box, setValue itself does not throw, and a later
// handler still runs.
TEST(ConnectGuarded, AnErrorInAHandlerReachesTheErrorBoxAndNotTheEventLoop)
{
  RecordingMessages messages;
  InstallServices({&messages, nullptr, nullptr, nullptr});
  const struct {
    const char* name;
    std::function<void(QSlider&, GuardedReceiver&)> connect;
    int value;
    QList<int> taken;
    QStringList errors;
  } cases[] = {
    {"member taking the signal's value",
     [](QSlider& s, GuardedReceiver& r) { ConnectGuarded(&s, &QSlider::valueChanged, &r, &GuardedReceiver::Take); },
     5,
     {5},
     {}},
    {"member refusing the value",
     [](QSlider& s, GuardedReceiver& r) { ConnectGuarded(&s, &QSlider::valueChanged, &r, &GuardedReceiver::Take); },
     -3,
     {-3},
     {"refused -3"}},
    {"member taking nothing",
     [](QSlider& s, GuardedReceiver& r) { ConnectGuarded(&s, &QSlider::valueChanged, &r, &GuardedReceiver::Poke); },
     -3,
     {0},
     {}},
    {"function object taking the value",
     [](QSlider& s, GuardedReceiver& r) {
       // The lambda doubles the value, so -4 reaches Take as -8 and is refused with "refused -8".
       ConnectGuarded(&s, &QSlider::valueChanged, &r, [&r](int v) { r.Take(v * 2); });
     },
     -4,
     {-8},
     {"refused -8"}},
    {"function object taking nothing, any error",
     [](QSlider& s, GuardedReceiver& r) {
       // It throws before anything is recorded, so Taken stays empty and only "disk full" is
       // shown.
       ConnectGuarded(&s, &QSlider::valueChanged, &r, [] { throw std::runtime_error("disk full"); });
     },
     1,
     {},
     {"disk full"}},
  };
  for (const auto& c : cases) {
    messages.Errors.clear();
    QSlider slider;
    // A new slider starts at 0, and the range -10 to 10 admits the negative values; since no case
    // uses 0, each setValue changes the value and emits valueChanged.
    slider.setRange(-10, 10);
    GuardedReceiver receiver;
    c.connect(slider, receiver);
    // A later handler of the same signal still runs: the error stopped only its own.
    bool later = false;
    // Connected after the guarded handler, so it runs after it and shows that the error stopped
    // only that handler.
    QObject::connect(&slider, &QSlider::valueChanged, &receiver, [&later] { later = true; });
    EXPECT_NO_THROW(slider.setValue(c.value)) << c.name;
    EXPECT_EQ(receiver.Taken, c.taken) << c.name;
    EXPECT_EQ(messages.Errors, c.errors) << c.name;
    EXPECT_TRUE(later) << c.name;
  }
  ResetServices();
}

// A first click whose handler throws must report one error and keep the connection, so the second
// click runs it again; once the receiver is destroyed the connection ends with it.
TEST(ConnectGuarded, ARefusedClickLeavesTheButtonWorkingAndEndsWithItsReceiver)
{
  RecordingMessages messages;
  InstallServices({&messages, nullptr, nullptr, nullptr});
  QPushButton button;
  int clicks = 0;
  {
    GuardedReceiver receiver;
    ConnectGuarded(&button, &QPushButton::clicked, &receiver, [&clicks] {
      if (++clicks == 1)
        throw EConvertError("'x' is not a valid floating point value");
    });
    button.click();
    button.click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(messages.Errors, QStringList{"'x' is not a valid floating point value"});
  }
  button.click();  // the receiver is gone: its handler must not run on a dead object
  EXPECT_EQ(clicks, 2);
  ResetServices();
}

// With only text on the clipboard, HasBitmap must be false and GetBitmap must leave its target
// untouched; after SetBitmap the same image must come back.
TEST(QtClipboardService, CarriesBitmapsBothWays)
{
  TQtClipboard clipboard;
  QGuiApplication::clipboard()->setText(QStringLiteral("text only"));
  EXPECT_FALSE(clipboard.HasBitmap());
  TBitmap untouched = QuarterPicture(3, 2);
  clipboard.GetBitmap(untouched);
  EXPECT_EQ(untouched.Image(), QuarterPicture(3, 2).Image()) << "no bitmap leaves it as it was";
  const TBitmap picture = QuarterPicture(6, 4);
  clipboard.SetBitmap(picture);
  EXPECT_TRUE(clipboard.HasBitmap());
  TBitmap back;
  clipboard.GetBitmap(back);
  EXPECT_EQ(back.Image(), picture.Image());
}

// Checks the designed progress window, then that a live ProgressTask and ProgressScope show it
// with the task's text and the scope's maximum, and that leaving the scope hides it and restores
// "Calculating ...".
TEST(ProgressWindow, ShowsTheBarItsUsersSet)
{
  TDone done;
  EXPECT_EQ(done.windowTitle(), "Calculate");
  EXPECT_EQ(done.pos(), QPoint(269, 278));
  EXPECT_FALSE(done.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(Child<QProgressBar>(done, "ProgressBar1")->minimum(), 0);
  EXPECT_EQ(Child<QProgressBar>(done, "ProgressBar1")->maximum(), 100);
  // The designed bar, under the line that says what is being done.
  EXPECT_EQ(Child<QProgressBar>(done, "ProgressBar1")->size(), QSize(290, 18));
  EXPECT_GT(Child<QProgressBar>(done, "ProgressBar1")->y(), Child<QLabel>(done, "Doing")->geometry().bottom());
  EXPECT_EQ(Child<QLabel>(done, "Doing")->text(), "Calculating ...");
  // The progress window fills the fourth service slot, the one the progress scopes report to.
  InstallServices({nullptr, nullptr, nullptr, &done});
  {
    const ProgressTask task(QStringLiteral("Painting"));
    // A scope of 1 step sets the bar's maximum to 1; Position then sets its value.
    ProgressScope scope(1);
    EXPECT_TRUE(done.isVisible());
    EXPECT_EQ(Child<QLabel>(done, "Doing")->text(), "Painting");
    EXPECT_EQ(Child<QProgressBar>(done, "ProgressBar1")->maximum(), 1);
    scope.Position(1);
    EXPECT_EQ(Child<QProgressBar>(done, "ProgressBar1")->value(), 1);
  }
  EXPECT_FALSE(done.isVisible());
  EXPECT_EQ(Child<QLabel>(done, "Doing")->text(), "Calculating ...");
  // A loop stopped by an error hides the window too.
  try {
    ProgressScope scope(5);
    throw EUserError("stop");
  } catch (const EUserError&) {
  }
  // The scope is left by the exception and not by reaching its end, yet the window must be hidden
  // all the same.
  EXPECT_FALSE(done.isVisible());
  ResetServices();
}

// UseLocaleDecimalSeparator must take the separator from the default locale: ',' for German and
// '.' for English.
TEST(StartUp, TakesTheDecimalSeparatorFromTheLocale)
{
  const QLocale saved;
  for (const auto& [language, separator] : {std::pair{QLocale::German, u','}, std::pair{QLocale::English, u'.'}}) {
    QLocale::setDefault(QLocale(language));
    UseLocaleDecimalSeparator();
    EXPECT_EQ(DecimalSeparator(), QChar(separator));
  }
  // The saved locale and the '.' separator are restored so later tests parse numbers with a dot.
  QLocale::setDefault(saved);
  SetDecimalSeparator(u'.');
}

// Scene dialogs are the Qt ones by default; a TProgram built with replacements uses them for as
// long as it exists and puts the Qt ones back when it is destroyed.
TEST(SceneDialogs, TheQtOnesUnlessTheProgramWasGivenOthers)
{
  EXPECT_EQ(SceneFileFilter, "Catoptric scenes (*.json)");
  EXPECT_NE(dynamic_cast<TQtSceneDialogs*>(&GetSceneDialogs()), nullptr);
  {
    QuietOffscreenWarnings();
    RecordingMessages messages;
    ScriptedDialogs dialogs;
    // The same ScriptedDialogs object fills two slots of the replacements, the second and the
    // fourth.
    const TProgram program(ServiceReplacements{&messages, &dialogs, nullptr, &dialogs});
    EXPECT_EQ(&GetSceneDialogs(), &dialogs);
  }
  EXPECT_NE(dynamic_cast<TQtSceneDialogs*>(&GetSceneDialogs()), nullptr) << "the program's end puts them back";
}
