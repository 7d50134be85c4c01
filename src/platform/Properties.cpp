/*
 * Keeps one TPropertiesWindow per form class in a registry, made by the installed factory, and
 * tracks every live window so ForgetOwner can reach them. A window keeps control texts in a map
 * seeded from the captions; combo box indices are translated through the spec's item lists.
 */
#include "platform/Properties.h"

#include <algorithm>

namespace {

// Every constructed window, subclasses and windows outside the registry included; each removes
// itself when destroyed.
std::vector<TPropertiesWindow*>& LiveWindows()
{
  static std::vector<TPropertiesWindow*> windows;
  return windows;
}

struct Registry {
  PropertiesWindowFactory factory;
  std::map<QString, std::unique_ptr<TPropertiesWindow>> windows;
};

Registry& GetRegistry()
{
  static Registry registry;
  return registry;
}

}  // namespace

const ControlSpec* FormSpec::Find(const QString& name) const
{
  for (const ControlSpec& c : Controls)
    if (c.Name == name)
      return &c;
  return nullptr;
}

TPropertiesWindow::TPropertiesWindow(FormSpec spec) : spec_(std::move(spec))
{
  for (const ControlSpec& c : spec_.Controls)
    texts_[c.Name] = c.Caption;
  LiveWindows().push_back(this);
}

TPropertiesWindow::~TPropertiesWindow()
{
  auto& live = LiveWindows();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

QString TPropertiesWindow::Text(const QString& control) const
{
  const auto it = texts_.find(control);
  return it == texts_.end() ? QString() : it->second;
}

void TPropertiesWindow::SetText(const QString& control, const QString& text) { texts_[control] = text; }

int TPropertiesWindow::ItemIndex(const QString& control) const
{
  const ControlSpec* c = spec_.Find(control);
  // -1 for an unknown control or for a text that is none of its items.
  return c ? int(c->Items.indexOf(Text(control))) : -1;
}

void TPropertiesWindow::SetItemIndex(const QString& control, int index)
{
  const ControlSpec* c = spec_.Find(control);
  // An out-of-range index, -1 included, clears the text.
  if (c && index >= 0 && index < c->Items.size())
    texts_[control] = c->Items[index];
  else
    texts_[control] = QString();
}

void TPropertiesWindow::Show() { visible_ = true; }
void TPropertiesWindow::Hide() { visible_ = false; }

void TPropertiesWindow::BindOK(const void* owner, std::function<void()> handler)
{
  owner_ = owner;
  handler_ = std::move(handler);
}

void TPropertiesWindow::Unbind()
{
  owner_ = nullptr;
  handler_ = nullptr;
}

void TPropertiesWindow::ClickOK()
{
  if (handler_) {
    const auto handler = handler_;  // the handler may rebind the window
    handler();
  }
}

void TPropertiesWindow::ForgetOwner(const void* owner)
{
  // A null owner would match every unbound window.
  if (!owner)
    return;
  for (TPropertiesWindow* w : LiveWindows())
    if (w->owner_ == owner) {
      w->Hide();
      w->Unbind();
    }
}

TPropertiesWindow& PropertiesWindow(const FormSpec& spec)
{
  Registry& r = GetRegistry();
  // Keyed by ClassName only: a later spec with the same class name gets the existing window, built
  // from the first spec.
  auto it = r.windows.find(spec.ClassName);
  if (it == r.windows.end()) {
    std::unique_ptr<TPropertiesWindow> w = r.factory ? r.factory(spec) : std::make_unique<TPropertiesWindow>(spec);
    it = r.windows.emplace(spec.ClassName, std::move(w)).first;
  }
  return *it->second;
}

void SetPropertiesWindowFactory(PropertiesWindowFactory factory) { GetRegistry().factory = std::move(factory); }

void ResetPropertiesWindows()
{
  Registry& r = GetRegistry();
  // Destroying the windows also removes them from the live list.
  r.windows.clear();
  r.factory = nullptr;
}
