#pragma once
// The properties windows of the scene objects. Each kind records its window once
// as data (FormSpec); this class is the window's model and, headless, the window
// itself. The desktop program subclasses it with real widgets built from the data.

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

enum class ControlKind { Label, Edit, Button, ComboBox };

struct ControlSpec {
  QString Name;
  ControlKind Kind;
  QString Caption;  // caption of a label or button, initial text of an edit or combo box
  int Left = 0;
  int Top = 0;
  int Width = 0;  // 0: the toolkit's natural size (labels)
  int Height = 0;
  QStringList Items = {};  // combo box items
  bool Default = false;    // the button Enter presses
};

struct FormSpec {
  QString ClassName;  // e.g. "TKugelOpt"
  QString Caption;
  int Width = 0;
  int Height = 0;
  bool ClientSize = true;  // Width x Height is the client area (else the outer size)
  bool ToolWindow = true;  // a tool window without border icons
  std::vector<ControlSpec> Controls;

  const ControlSpec* Find(const QString& name) const;
};

class TPropertiesWindow {
public:
  explicit TPropertiesWindow(FormSpec spec);
  virtual ~TPropertiesWindow();
  TPropertiesWindow(const TPropertiesWindow&) = delete;
  TPropertiesWindow& operator=(const TPropertiesWindow&) = delete;

  const FormSpec& Spec() const { return spec_; }

  virtual QString Text(const QString& control) const;
  virtual void SetText(const QString& control, const QString& text);
  // Item index of a combo box; -1 when its text is no item.
  virtual int ItemIndex(const QString& control) const;
  virtual void SetItemIndex(const QString& control, int index);

  virtual void Show();
  virtual void Hide();
  virtual bool Visible() const { return visible_; }

  // OK is bound at run time to one object's ApplyProperties.
  void BindOK(const void* owner, std::function<void()> handler);
  void Unbind();
  const void* BoundTo() const { return owner_; }
  // Runs the bound handler; an unbound window's OK does nothing.
  void ClickOK();
  // Cancel only hides the window.
  void ClickCancel() { Hide(); }

  // An object is going away: every window bound to it is hidden and unbound.
  static void ForgetOwner(const void* owner);

protected:
  std::map<QString, QString> texts_;

private:
  FormSpec spec_;
  bool visible_ = false;
  const void* owner_ = nullptr;
  std::function<void()> handler_;
};

using PropertiesWindowFactory = std::function<std::unique_ptr<TPropertiesWindow>(const FormSpec&)>;

// The one window of a kind, made on first use by the installed factory.
TPropertiesWindow& PropertiesWindow(const FormSpec& spec);
void SetPropertiesWindowFactory(PropertiesWindowFactory factory);
// Frees every window (program end, tests) and restores the headless factory.
void ResetPropertiesWindows();
