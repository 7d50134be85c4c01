#pragma once
// The rows the bodies' properties windows share, so each form lists only what differs.

#include "objects/BodyEditing.h"
#include "platform/Properties.h"

#include <array>
#include <initializer_list>
#include <vector>

using FormRows = std::vector<ControlSpec>;

// A label with its natural size.
ControlSpec FormLabel(const char* name, const char* caption, int left, int top);
// An edit of the usual 121 x 21, showing text until a value is shown.
ControlSpec FormEdit(const char* name, const char* text, int left, int top);

// Three rows 24 pixels apart from top: the labels X, Y and Z, or three edits.
FormRows XYZLabels(std::array<const char*, 3> names, int left, int top);
FormRows XYZEdits(std::array<const char*, 3> names, const char* text, int left, int top);
// The rows one after the other.
FormRows Join(std::initializer_list<FormRows> parts);

// The default button OK and the button Cancel, one above the other.
FormRows OKCancel(int left, int okTop, int cancelTop);

// A fixed tool window whose size is its client area.
FormSpec ToolForm(const char* className, const char* caption, int width, int height, FormRows controls);

// The window of a body given by its centre: the centre's rows, the body's own
// labels and edits, OK and Cancel on the right.
FormSpec CentreForm(const char* className, const char* caption, int width, int height, const FormRows& labels,
                    const FormRows& edits);

// The window of the sphere and the cylinder: the centre and one radius.
FormSpec CentreRadiusForm(const char* className, const char* caption, int width, int height);
// Their fields, in the window's order.
BodyFields CentreRadiusFields(tVector& center, Scalar& radius);

// The rows of the plane's and the camera's window: a point and a direction, three rows each.
// The camera's last edit stands one pixel higher: zTop2 says where.
FormRows PointDirectionRows(const char* pointCaption, const char* directionCaption, int zTop2 = 136);
