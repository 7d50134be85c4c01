// A monkey at the desktop program: seeded random menu commands, mouse presses,
// drags and releases in the side view, button clicks and typed texts in the open
// windows. After every step the scene list, the selection and the anamorphosis
// must still agree with each other. A failure names the seed and the step, so
// CATOPTRIC_MONKEY_SEED=<seed> replays it.

#include "ui_support.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <random>
#include <set>
#include <sstream>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSteps = 500;  // the sanitizers make every step many times slower
#else
constexpr int kSteps = 3000;
#endif
// A bound on the run, not a measurement: the monkey stops early on a slow machine.
constexpr qint64 kMaxMilliseconds = 120000;

const char* const kMenuItems[] = {"Zylinder1",         "Kegel1",         "Kugel1",
                                  "Ellipsoid1",        "Ebene1",         "Kamera1",
                                  "Anamorphose1",      "Object",         "Anamorphose2",
                                  "Eigenschaften1",    "Zeichnen1",      "NeuesBildladen1",
                                  "NeuesBildeinfgen1", "ZoomIn1",        "Zoom1",
                                  "SzeneOeffnen1",     "SzeneSpeichern1"};
const char* const kTexts[] = {"1", "-2", "0", "0.5", "3", "10", "72", "1e30", "-1e-30", "abc", "", "1e6", "7.25"};

// What is wrong with the scene, or empty.
std::string SceneProblems(const tView& v)
{
  std::set<const tRayObject*> inList;
  std::set<int> ids;
  const tRayObject* prev = nullptr;
  for (const tRayObject* o = v.First; o; o = o->Next) {
    if (inList.count(o) || inList.size() > 100000)
      return "the object list has a cycle";
    if (o->Prev != prev)
      return "an object's Prev does not point at the one before it";
    if (!ids.insert(o->Id).second)
      return "two objects share id " + std::to_string(o->Id);
    if (o->ViewOpt != v.ViewOpt.get())
      return "an object draws on another view";
    inList.insert(o);
    prev = o;
  }
  if (int(inList.size()) != v.Count())
    return "Count() disagrees with the list";
  if (v.Selected && !inList.count(v.Selected))
    return "the selection is not in the scene";
  if (v.Anamorph) {
    if (!inList.count(v.Anamorph))
      return "the anamorphosis is not in the scene";
    if (v.Anamorph->Kind != okAnamorph)
      return "the scene's anamorphosis is no anamorphosis";
    const auto* a = static_cast<const tAnamorph*>(v.Anamorph);
    const tRayObject* uses[] = {a->Camera, a->Mirror, a->Paper};
    for (const tRayObject* used : uses)
      if (used && !inList.count(used))
        return "the anamorphosis uses an object that is not in the scene";
    if (!a->Camera || !a->Paper)
      return "the anamorphosis has no camera or no paper";
  }
  for (const tRayObject* o : inList)
    if (o->Kind == okAnamorph && o != v.Anamorph)
      return "an anamorphosis in the list is not the scene's";
  return {};
}

class Monkey : public UiTest {
protected:
  template <class T>
  std::vector<T*> Visible()
  {
    std::vector<T*> found;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top != &Main())
        for (T* w : top->findChildren<T*>())
          if (w->isVisible() && w->isEnabled())
            found.push_back(w);
    return found;
  }

  void Play(unsigned seed)
  {
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QString picture = WritePicture(QStringLiteral("p.bmp"), 8, 6);
    const QString scene = dir.filePath(QStringLiteral("s.json"));
    const QString names[] = {picture, dir.filePath(QStringLiteral("none.bmp")), scene,
                             dir.filePath(QStringLiteral("out.bmp")), QStringLiteral("/dev/full")};
    const QRect area = Main().Image1()->rect();
    QElapsedTimer clock;
    clock.start();
    int step = 0;
    for (; step < kSteps && clock.elapsed() < kMaxMilliseconds; ++step) {
      std::ostringstream what;
      const int kind = pick(10);
      if (kind < 3) {
        const char* item = kMenuItems[pick(int(std::size(kMenuItems)))];
        what << "menu " << item;
        // Every file dialog the command may open gets an answer or a cancel.
        dialogs.Open.assign(1, names[pick(3)]);
        dialogs.Save.assign(pick(2), names[3 + pick(2)]);
        dialogs.OpenScene.assign(pick(2), scene);
        dialogs.SaveScene.assign(pick(2), scene);
        messages.ConfirmAnswer = false;  // no huge prints: they only cost time
        Trigger(item);
      } else if (kind < 6) {
        const QPoint p(area.left() + pick(area.width()), area.top() + pick(area.height()));
        const int phase = pick(3);
        what << (phase == 0 ? "press" : phase == 1 ? "move" : "release") << " at " << p.x() << "," << p.y();
        if (phase == 0)
          Press(p.x(), p.y());
        else if (phase == 1)
          Move(p.x(), p.y());
        else
          Release(p.x(), p.y());
      } else if (kind < 8) {
        const auto buttons = Visible<QPushButton>();
        if (buttons.empty())
          continue;
        QPushButton* b = buttons[pick(int(buttons.size()))];
        what << "click " << b->objectName().toStdString() << " in " << b->window()->objectName().toStdString();
        if (b->window()->objectName() == QLatin1String("AnaOpt") && View().Count() > 0) {
          // A choice button takes the selection: select something the mouse may have missed.
          tRayObject* o = View().First;
          for (int k = pick(View().Count()); k > 0 && o->Next; --k)
            o = o->Next;
          View().Selected = o;
        }
        QTest::mouseClick(b, Qt::LeftButton);
      } else {
        const auto edits = Visible<QLineEdit>();
        const auto combos = Visible<QComboBox>();
        if (!combos.empty() && pick(3) == 0) {
          QComboBox* c = combos[pick(int(combos.size()))];
          const int index = pick(c->count() + 1) - 1;
          what << "choose " << index << " in " << c->objectName().toStdString();
          c->setCurrentIndex(index);
        } else if (!edits.empty()) {
          QLineEdit* e = edits[pick(int(edits.size()))];
          const char* text = kTexts[pick(int(std::size(kTexts)))];
          what << "type \"" << text << "\" into " << e->objectName().toStdString();
          e->setText(QString::fromLatin1(text));
        } else {
          continue;
        }
      }
      if (step % 16 == 0)
        QApplication::processEvents();  // deferred deletions happen too
      const std::string problem = SceneProblems(View());
      ASSERT_TRUE(problem.empty()) << "seed " << seed << ", step " << step << " (" << what.str() << "): " << problem;
    }
    EXPECT_GT(step, 0) << "seed " << seed;
  }
};

TEST_F(Monkey, ThousandsOfRandomActionsKeepTheSceneConsistent)
{
  bool given = false;
  const unsigned seed = unsigned(qEnvironmentVariableIntValue("CATOPTRIC_MONKEY_SEED", &given));
  Play(given ? seed : 14u);
}

}  // namespace
