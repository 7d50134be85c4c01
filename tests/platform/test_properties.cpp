/*
 * Checks the properties-window registry. A window is looked up by its form spec and reused for an
 * equal form. It answers text and item-index queries over its controls. OK runs a handler bound to
 * an owner until that owner is forgotten. The fixture resets all windows after each test, so no
 * window or binding carries over into the next test.
 */
#include "platform/Properties.h"

#include <gtest/gtest.h>

namespace {

// The combo box starts with the text "Typ", which equals neither item. The first item keeps its
// two trailing spaces, and the test later sets the text with those spaces included.
FormSpec Form()
{
  FormSpec f;
  f.ClassName = QStringLiteral("TTestOpt");
  f.Caption = QStringLiteral("TestOpt");
  f.Controls = {
    {QStringLiteral("XVal"), ControlKind::Edit, QStringLiteral("0"), 72, 8, 121, 21},
    {QStringLiteral("Typ"),
     ControlKind::ComboBox,
     QStringLiteral("Typ"),
     72,
     168,
     145,
     21,
     {QStringLiteral("Perspective  "), QStringLiteral("Parallel")}},
  };
  return f;
}

class PropertiesTest : public ::testing::Test {
protected:
  void TearDown() override { ResetPropertiesWindows(); }
};

TEST_F(PropertiesTest, OneWindowPerKindStartingWithItsInitialTexts)
{
  TPropertiesWindow& w = PropertiesWindow(Form());
  EXPECT_EQ(&w, &PropertiesWindow(Form()));
  EXPECT_EQ(w.Text(QStringLiteral("XVal")), QStringLiteral("0"));
  // ItemIndex follows from the current text, so an initial text that matches no item gives -1.
  EXPECT_EQ(w.ItemIndex(QStringLiteral("Typ")), -1) << "\"Typ\" is no item";
  w.SetItemIndex(QStringLiteral("Typ"), 1);
  EXPECT_EQ(w.Text(QStringLiteral("Typ")), QStringLiteral("Parallel"));
  w.SetText(QStringLiteral("Typ"), QStringLiteral("Perspective  "));
  EXPECT_EQ(w.ItemIndex(QStringLiteral("Typ")), 0);
  EXPECT_FALSE(w.Visible());
}

TEST_F(PropertiesTest, OkRunsTheBoundHandlerUntilItsOwnerIsForgotten)
{
  TPropertiesWindow& w = PropertiesWindow(Form());
  int owner = 0, calls = 0;
  // With no handler bound yet, clicking OK must do nothing.
  w.ClickOK();  // unbound: nothing
  w.BindOK(&owner, [&] { ++calls; });
  w.Show();
  w.ClickOK();
  EXPECT_EQ(calls, 1);
  int other = 0;
  // Forgetting an owner that was never bound leaves the window shown. Only forgetting the bound
  // owner hides it and clears the binding.
  TPropertiesWindow::ForgetOwner(&other);
  EXPECT_TRUE(w.Visible());
  TPropertiesWindow::ForgetOwner(&owner);
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(w.BoundTo(), nullptr);
  w.ClickOK();
  EXPECT_EQ(calls, 1);
  w.Show();
  w.ClickCancel();
  EXPECT_FALSE(w.Visible());
}

}  // namespace
