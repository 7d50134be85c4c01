/*
 * Builds property-window layouts from control descriptions placed at fixed pixel positions. X, Y,
 * Z groups stack three rows 24 apart, Join concatenates groups in order, and ToolForm wraps the
 * list as a tool window. The edit names here are the ones the body fields look up, so renaming an
 * edit breaks ShowFields and ReadFields.
 */
#include "objects/BodyForms.h"

namespace {

constexpr int kRow = 24;

}  // namespace

ControlSpec FormLabel(const char* name, const char* caption, int left, int top)
{
  return {QString::fromLatin1(name), ControlKind::Label, QString::fromLatin1(caption), left, top};
}

ControlSpec FormEdit(const char* name, const char* text, int left, int top)
{
  return {QString::fromLatin1(name), ControlKind::Edit, QString::fromLatin1(text), left, top, 121, 21};
}

FormRows XYZLabels(std::array<const char*, 3> names, int left, int top)
{
  // Rows start at top, top + 24 and top + 48; starting from 8, they sit at 8, 32 and 56.
  return {FormLabel(names[0], "X", left, top), FormLabel(names[1], "Y", left, top + kRow),
          FormLabel(names[2], "Z", left, top + 2 * kRow)};
}

FormRows XYZEdits(std::array<const char*, 3> names, const char* text, int left, int top)
{
  return {FormEdit(names[0], text, left, top), FormEdit(names[1], text, left, top + kRow),
          FormEdit(names[2], text, left, top + 2 * kRow)};
}

FormRows Join(std::initializer_list<FormRows> parts)
{
  FormRows rows;
  for (const FormRows& part : parts)
    rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

FormRows OKCancel(int left, int okTop, int cancelTop)
{
  return {{QStringLiteral("OK"), ControlKind::Button, QStringLiteral("OK"), left, okTop, 75, 25, {}, true},
          {QStringLiteral("Abbrechen"), ControlKind::Button, QStringLiteral("Cancel   "), left, cancelTop, 75, 25}};
}

FormSpec ToolForm(const char* className, const char* caption, int width, int height, FormRows controls)
{
  FormSpec f;
  f.ClassName = QString::fromLatin1(className);
  f.Caption = QString::fromLatin1(caption);
  f.Width = width;
  f.Height = height;
  f.ClientSize = true;
  f.ToolWindow = true;
  f.Controls = std::move(controls);
  return f;
}

FormSpec CentreForm(const char* className, const char* caption, int width, int height, const FormRows& labels,
                    const FormRows& edits)
{
  // The centre's edits fill tops 8 to 56 at left 72. A caller's labels and edits come next in
  // order, and the buttons sit at left 208 with tops 24 and 64.
  return ToolForm(className, caption, width, height,
                  Join({{FormLabel("Mitte", "Cent.", 16, 8)},
                        XYZLabels({"X", "Y", "Z"}, 56, 8),
                        labels,
                        XYZEdits(kFirstXYZ, "0", 72, 8),
                        edits,
                        OKCancel(208, 24, 64)}));
}

FormRows PointDirectionRows(const char* pointCaption, const char* directionCaption, int zTop2)
{
  FormRows rows = Join({{FormLabel("Label4", pointCaption, 8, 8)},
                        XYZLabels({"X", "Y", "Z"}, 80, 8),
                        XYZEdits(kFirstXYZ, "0", 96, 8),
                        {FormLabel("Label5", directionCaption, 8, 88)},
                        XYZLabels({"Label1", "Label2", "Label3"}, 80, 88),
                        XYZEdits(kSecondXYZ, "0", 96, 88)});
  // rows.back() is the ZVal2 edit, the last control added. Only its top moves, to zTop2; otherwise
  // it would be at 136.
  rows.back().Top = zTop2;
  return rows;
}

FormSpec CentreRadiusForm(const char* className, const char* caption, int width, int height)
{
  // The radius row at 88 sits below the Z row at 56, and its edit shows 1 until ShowFields writes
  // the value.
  return CentreForm(className, caption, width, height, {FormLabel("Radius", "Radius", 16, 88)},
                    {FormEdit("RadVal", "1", 72, 88)});
}

BodyFields CentreRadiusFields(tVector& center, Scalar& radius)
{
  // These edit names match the ones in CentreRadiusForm. The size name radius goes into the
  // message CheckSize gives for 0 or less.
  return {VectorField("center", center, kFirstXYZ), NumberField("radius", radius, "RadVal", "radius")};
}
