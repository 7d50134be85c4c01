/*
 * Builds a Qt dialog for a properties window from its FormSpec and keeps the widgets in step with
 * the base class's control values. The constructor sizes the dialog, creates each control with
 * MakeControl, connects the OK and Cancel buttons by their control names, and indexes the widgets
 * by name in controls_. The getters read the widget when it is a line edit, combo box, label or
 * push button, and fall back to the base class otherwise. The setters write the base first and
 * then the widget. Show and Hide go to the base and then to the dialog.
 */
#include "ui/PropertiesForm.h"

#include "ui/ControlTable.h"
#include "ui/ErrorGuard.h"
#include "ui/Forms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Buttons are recognised only by these control names; any other button gets no handler here.
const QString kOK = QStringLiteral("OK");
const QString kCancel = QStringLiteral("Abbrechen");

FrameKind FrameOf(const FormSpec& spec) { return spec.ToolWindow ? FrameKind::ToolWindow : FrameKind::Sizeable; }

}  // namespace

TPropertiesDialog::TPropertiesDialog(TPropertiesForm& form)
  : QDialog(nullptr, FrameFlags(FrameOf(form.Spec()))), form_(form)
{}

// QDialog::reject is not called, so whatever ClickCancel does decides what Esc or the close box
// does.
void TPropertiesDialog::reject() { form_.AbbrechenClick(); }

TPropertiesForm::TPropertiesForm(const FormSpec& spec, std::function<void()> afterAction)
  : TPropertiesWindow(spec), window_(std::make_unique<TPropertiesDialog>(*this)), afterAction_(std::move(afterAction))
{
  QDialog& w = *window_;
  w.setObjectName(spec.ClassName.mid(1));  // TKugelOpt -> KugelOpt, the form's instance name
  w.setWindowTitle(spec.Caption);
  const QSize size(spec.Width, spec.Height);
  // Without ClientSize, Width and Height are the outer size with the frame, so they are converted
  // to the client size first.
  const QSize client = spec.ClientSize ? size : ClientFromOuter(size, FrameOf(spec));
  // Tool windows cannot be resized; the others only start at this size.
  if (spec.ToolWindow)
    w.setFixedSize(client);
  else
    w.resize(client);

  for (const ControlSpec& c : spec.Controls) {
    QWidget* widget = MakeControl(c, &w);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      if (c.Name == kOK)
        ConnectGuarded(button, &QPushButton::clicked, button, [this] { OKClick(); });
      else if (c.Name == kCancel)
        ConnectGuarded(button, &QPushButton::clicked, button, [this] { AbbrechenClick(); });
    }
    // A second control with the same name replaces the first in the map.
    controls_[c.Name] = widget;
  }
  // Runs after the loop, once every control exists.
  FitLabelsBeforeNeighbours(spec.Controls, w);
}

TPropertiesForm::~TPropertiesForm() = default;

QWidget* TPropertiesForm::Control(const QString& name) const
{
  const auto it = controls_.find(name);
  // An unknown name gives nullptr; qobject_cast of null is null, so the callers then fall back to
  // the base class.
  return it == controls_.end() ? nullptr : it->second;
}

QString TPropertiesForm::Text(const QString& control) const
{
  QWidget* w = Control(control);
  if (auto* edit = qobject_cast<QLineEdit*>(w))
    return edit->text();
  if (auto* combo = qobject_cast<QComboBox*>(w))
    return combo->currentText();
  if (auto* label = qobject_cast<QLabel*>(w))
    return label->text();
  if (auto* button = qobject_cast<QPushButton*>(w))
    return button->text();
  return TPropertiesWindow::Text(control);
}

void TPropertiesForm::SetText(const QString& control, const QString& text)
{
  // The base is updated first, so its value is set even when no widget of a handled type exists.
  TPropertiesWindow::SetText(control, text);
  QWidget* w = Control(control);
  if (auto* edit = qobject_cast<QLineEdit*>(w))
    edit->setText(text);
  else if (auto* combo = qobject_cast<QComboBox*>(w))
    combo->setEditText(text);
  else if (auto* label = qobject_cast<QLabel*>(w))
    label->setText(text);
  else if (auto* button = qobject_cast<QPushButton*>(w))
    button->setText(text);
}

int TPropertiesForm::ItemIndex(const QString& control) const
{
  if (auto* combo = qobject_cast<QComboBox*>(Control(control)))
    return ComboItemIndex(*combo);
  return TPropertiesWindow::ItemIndex(control);
}

void TPropertiesForm::SetItemIndex(const QString& control, int index)
{
  TPropertiesWindow::SetItemIndex(control, index);
  if (auto* combo = qobject_cast<QComboBox*>(Control(control)))
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void TPropertiesForm::Show()
{
  TPropertiesWindow::Show();
  window_->show();
  window_->raise();
}

void TPropertiesForm::Hide()
{
  TPropertiesWindow::Hide();
  window_->hide();
}

bool TPropertiesForm::Visible() const { return window_->isVisible(); }

void TPropertiesForm::OKClick()
{
  // An error in ClickOK is caught inside Guarded, so the next line is still reached; an empty
  // afterAction_ is skipped.
  Guarded([this] { ClickOK(); });
  if (afterAction_)
    afterAction_();
}

PropertiesWindowFactory QtPropertiesWindowFactory(std::function<void()> afterAction)
{
  // Each form gets its own copy of the callback captured here.
  return [afterAction](const FormSpec& spec) -> std::unique_ptr<TPropertiesWindow> {
    return std::make_unique<TPropertiesForm>(spec, afterAction);
  };
}
