#pragma once
// A properties window with real widgets, built from the form its kind records.
// OK runs the bound ApplyProperties inside the error guard; Cancel hides.

#include "platform/Properties.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class TPropertiesForm;

// The window widget; Esc and the close box hide it like Cancel.
class TPropertiesDialog : public QDialog {
  Q_OBJECT
public:
  explicit TPropertiesDialog(TPropertiesForm& form);
  void reject() override;

private:
  TPropertiesForm& form_;
};

class TPropertiesForm : public TPropertiesWindow {
public:
  // afterAction runs after every OK, also one stopped by an error (the main window
  // shows its canvas then: ApplyProperties draws on it).
  TPropertiesForm(const FormSpec& spec, std::function<void()> afterAction);
  ~TPropertiesForm() override;

  QString Text(const QString& control) const override;
  void SetText(const QString& control, const QString& text) override;
  int ItemIndex(const QString& control) const override;
  void SetItemIndex(const QString& control, int index) override;

  void Show() override;
  void Hide() override;
  bool Visible() const override;

  QDialog* Window() const { return window_.get(); }
  QWidget* Control(const QString& name) const;

  // The button handlers: OK (guarded) and Cancel.
  void OKClick();
  void AbbrechenClick() { ClickCancel(); }

private:
  std::unique_ptr<QDialog> window_;
  std::map<QString, QWidget*> controls_;  // children of window_
  std::function<void()> afterAction_;
};

// The factory the desktop program installs before the windows are created.
PropertiesWindowFactory QtPropertiesWindowFactory(std::function<void()> afterAction);
