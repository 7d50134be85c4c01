/*
 * Reads and writes scene files as key-ordered JSON. Loading runs in stages: a raw scan refuses
 * deep nesting, then the parser's errors are given a line and column. Build then reads the header,
 * the zoom, the objects and the anamorphosis into a Built whose objects are in no scene yet, and
 * Reader names the path of any fault. Only after everything succeeds is the view cleared and
 * refilled. Saving walks the view's bodies and writes the fields from the same BodyField lists the
 * reader fills, with the anamorphosis referring to its objects by id, then passes the text to
 * SaveBytesSafely.
 */
#include "app/SceneFile.h"

#include "anamorphosis/Anamorphosis.h"
#include "anamorphosis/Rules.h"
#include "geometry/ShortestText.h"
#include "objects/Camera.h"
#include "objects/Kinds.h"
#include "platform/SafeSave.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

// Keys stay in the order written, so files read top-down: format, view, objects, anamorphosis.
using json = nlohmann::ordered_json;

namespace {

constexpr const char* kFormatName = "catoptric-scene";

// The position is the anamorphosis type's number: Choice returns the index into this array, and
// the writer indexes it by AnaType, writing "reflection" (1) when the type is out of range.
const char* const kTypeNames[] = {"refraction", "reflection", "straight"};

// Stored reals are written as JSON numbers with the fewest digits that read back to
// the same stored real (-0.62, not -0.6200000000000045): the writer prints doubles shortest.
json Num(Scalar s) { return ShortestDouble(s); }
json VecJson(const tVector& v) { return json::array({Num(v.x), Num(v.y), Num(v.z)}); }

// Reads a JSON document and names what is wrong with it, path first.
class Reader {
public:
  explicit Reader(QString source) : source_(std::move(source)) {}

  // Every reading fault ends here as source, path and complaint joined by ": ", for example
  // "a.json: scene.view.zoom: must be a number".
  [[noreturn]] void Fail(const QString& path, const QString& what) const
  {
    throw ESceneFileError(QStringLiteral("%1: %2: %3").arg(source_, path, what));
  }

  // Fails when obj is not an object, so callers can pass any node, such as an array element,
  // without testing its type first.
  const json& Field(const json& obj, const QString& path, const char* name) const
  {
    if (!obj.is_object())
      Fail(path, QStringLiteral("must be an object"));
    const auto it = obj.find(name);
    if (it == obj.end())
      Fail(path, QStringLiteral("missing field \"%1\"").arg(QLatin1String(name)));
    return *it;
  }

  // Builds the dotted paths the messages use: Sub("scene.view", "zoom") gives "scene.view.zoom".
  static QString Sub(const QString& path, const char* name) { return path + QLatin1Char('.') + QLatin1String(name); }

  Scalar Number(const json& obj, const QString& path, const char* name) const
  {
    return NumberValue(Field(obj, path, name), Sub(path, name));
  }

  Scalar NumberValue(const json& v, const QString& path) const
  {
    if (!v.is_number())
      Fail(path, QStringLiteral("must be a number"));
    const double d = v.get<double>();
    // Infinities, NaN and any magnitude at or beyond Scalar::Limit are refused here, before Ext(d)
    // makes the stored real; the message repeats the number as the file wrote it.
    if (!std::isfinite(d) || std::fabs(d) >= Scalar::Limit)
      Fail(path, QStringLiteral("%1 is out of range").arg(QString::fromStdString(v.dump())));
    return Ext(d);
  }

  tVector Vector(const json& obj, const QString& path, const char* name) const
  {
    const json& v = Field(obj, path, name);
    const QString p = Sub(path, name);
    // Exactly three elements are required, so a two- or four-element array fails with this same
    // message.
    if (!v.is_array() || v.size() != 3)
      Fail(p, QStringLiteral("must be an array of three numbers"));
    return tVector{NumberValue(v[0], p + QStringLiteral("[0]")), NumberValue(v[1], p + QStringLiteral("[1]")),
                   NumberValue(v[2], p + QStringLiteral("[2]"))};
  }

  QString String(const json& obj, const QString& path, const char* name) const
  {
    const json& v = Field(obj, path, name);
    if (!v.is_string())
      Fail(Sub(path, name), QStringLiteral("must be a text"));
    return QString::fromStdString(v.get<std::string>());
  }

  int Choice(const json& obj, const QString& path, const char* name, const char* const* names, int count) const
  {
    const QString text = String(obj, path, name);
    // The match is exact and case-sensitive. When nothing matches, the message lists every allowed
    // name, for example "\"x\" is none of \"refraction\", \"reflection\", \"straight\"".
    for (int i = 0; i < count; ++i)
      if (text == QLatin1String(names[i]))
        return i;
    QStringList allowed;
    for (int i = 0; i < count; ++i)
      allowed << QStringLiteral("\"%1\"").arg(QLatin1String(names[i]));
    // Fail is [[noreturn]], so no value has to follow.
    Fail(Sub(path, name), QStringLiteral("\"%1\" is none of %2").arg(text, allowed.join(QStringLiteral(", "))));
  }

  int Integer(const json& v, const QString& path) const
  {
    // Only JSON integers pass, so 1.0 is refused. Values outside the 32-bit range are refused
    // before get<int> could narrow them.
    if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX)
      Fail(path, QStringLiteral("must be a whole number"));
    return v.get<int>();
  }

private:
  QString source_;
};

bool IsZero(const tVector& v) { return Ext(v.x) == 0 && Ext(v.y) == 0 && Ext(v.z) == 0; }

// The file's objects, made but not yet in any scene.
struct Built {
  std::vector<std::unique_ptr<tRayObject>> objects;
  std::vector<int> ids;  // the file's id of each object
  std::unique_ptr<tAnamorph> anamorph;
  Scalar zoom;
};

// The first of Number, Vector and Choice that is set decides how the key is read; a field with
// none of them set is left at the body's default.
void ReadField(const Reader& r, const json& o, const QString& path, const BodyField& f)
{
  if (f.Number) {
    *f.Number = r.Number(o, path, f.Key);
  } else if (f.Vector) {
    // A vector the file may leave out reads as zero; the body completes it.
    *f.Vector = f.Optional && !o.contains(f.Key) ? NullVec : r.Vector(o, path, f.Key);
    // The zero test runs only when the key is present, so an optional vector that is left out
    // becomes NullVec without complaint.
    if (f.NonZero && o.contains(f.Key) && IsZero(*f.Vector))
      r.Fail(Reader::Sub(path, f.Key), QStringLiteral("must not be the zero vector"));
  } else if (f.Choice) {
    *f.Choice = r.Choice(o, path, f.Key, f.Names, f.NameCount);
  }
}

// A body as the Create menu makes it, with the file's values in its fields.
std::unique_ptr<tRayObject> ReadObject(const Reader& r, const json& o, const QString& path)
{
  const QString name = r.String(o, path, "kind");
  const BodyKind* kind = FindKind(name);
  if (!kind)
    r.Fail(Reader::Sub(path, "kind"), QStringLiteral("unknown kind \"%1\"").arg(name));
  // The body starts with its kind's defaults, and every listed field is then overwritten. Each
  // number and choice, and each vector not marked Optional, must therefore be in the file.
  std::unique_ptr<tBody> body = kind->Make();
  for (const BodyField& f : body->Fields())
    ReadField(r, o, path, f);
  // Loaded, when the kind has one, judges the filled body as a whole; a complaint that carries a
  // key fails at that field's path.
  if (kind->Loaded)
    if (const FieldComplaint c = kind->Loaded(*body); c.Key)
      r.Fail(Reader::Sub(path, c.Key), c.Complaint);
  return body;
}

// The format's name and a version this program reads.
void ReadHeader(const json& doc, const Reader& r)
{
  const QString root = QStringLiteral("scene");
  if (!doc.is_object())
    r.Fail(root, QStringLiteral("must be an object"));
  // The format is checked before the version, so a JSON file of another kind is refused by its
  // format name rather than by a version message.
  if (r.String(doc, root, "format") != QLatin1String(kFormatName))
    r.Fail(QStringLiteral("scene.format"), QStringLiteral("must be \"%1\"").arg(QLatin1String(kFormatName)));
  const int version = r.Integer(r.Field(doc, root, "version"), QStringLiteral("scene.version"));
  // Versions 1 to SceneFormatVersion are read; 0, negative and newer versions fail with the
  // highest supported number in the message.
  if (version < 1 || version > SceneFormatVersion)
    r.Fail(
      QStringLiteral("scene.version"),
      QStringLiteral("version %1 is not supported (this program reads up to %2)").arg(version).arg(SceneFormatVersion));
}

Scalar ReadZoom(const json& doc, const Reader& r)
{
  const json& view = r.Field(doc, QStringLiteral("scene"), "view");
  const Scalar zoom = r.Number(view, QStringLiteral("scene.view"), "zoom");
  // Both ends are inclusive: a zoom equal to MinViewZoom or MaxViewZoom loads.
  if (!(Ext(zoom) >= MinViewZoom && Ext(zoom) <= MaxViewZoom))
    r.Fail(
      QStringLiteral("scene.view.zoom"),
      QStringLiteral("%1 is outside %2 to %3").arg(FloatToStr(zoom), FloatToStr(MinViewZoom), FloatToStr(MaxViewZoom)));
  return zoom;
}

// The objects with their ids; byId finds each by its id.
void ReadObjects(const json& doc, const Reader& r, Built& b, std::map<int, tRayObject*>& byId)
{
  const json& objects = r.Field(doc, QStringLiteral("scene"), "objects");
  if (!objects.is_array())
    r.Fail(QStringLiteral("scene.objects"), QStringLiteral("must be an array"));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const QString path = QStringLiteral("scene.objects[%1]").arg(i);
    // Ids come from the file, not from the position in the array; a duplicate is refused before
    // its object is built.
    const int id = r.Integer(r.Field(objects[i], path, "id"), path + QStringLiteral(".id"));
    if (byId.count(id))
      r.Fail(path + QStringLiteral(".id"), QStringLiteral("id %1 is used twice").arg(id));
    try {
      b.objects.push_back(ReadObject(r, objects[i], path));
      b.ids.push_back(id);
    } catch (const EMathError& e) {
      // Allowed numbers whose products leave the stored range (a camera's axes of 1e38).
      r.Fail(path, QStringLiteral("its numbers are too large to compute with: %1").arg(e.Message));
    }
    // byId points at the objects held in b.objects, so the anamorphosis is later tied to these
    // same objects.
    byId[id] = b.objects.back().get();
  }
}

// The picture's scale and shift and the mirror's height: each left out when it is the default.
PictureDesign ReadDesign(const Reader& r, const json& ana, const QString& path)
{
  // Runs one of the design rules and turns its EUserError into a failure at that field's path.
  const auto check = [&](const char* name, auto&& test) {
    try {
      test();
    } catch (const EUserError& e) {
      r.Fail(Reader::Sub(path, name), e.Message);
    }
  };
  // Keys that are left out keep PictureDesign's defaults. This matches AnamorphosisJson, which
  // omits the scale, the shift and the height when they are at their defaults.
  PictureDesign d;
  if (ana.contains("pictureScale")) {
    d.Scale = r.Number(ana, path, "pictureScale");
    check("pictureScale", [&] { CheckPictureScale(d.Scale); });
  }
  if (ana.contains("pictureShift")) {
    const json& v = ana["pictureShift"];
    const QString p = Reader::Sub(path, "pictureShift");
    // Exactly two numbers are taken, x then y.
    if (!v.is_array() || v.size() != 2)
      r.Fail(p, QStringLiteral("must be an array of two numbers"));
    d.ShiftX = r.NumberValue(v[0], p + QStringLiteral("[0]"));
    d.ShiftY = r.NumberValue(v[1], p + QStringLiteral("[1]"));
    check("pictureShift", [&] { CheckPictureShift(d.ShiftX, d.ShiftY); });
  }
  if (ana.contains("mirrorHeight")) {
    d.MirrorHeight = r.Number(ana, path, "mirrorHeight");
    check("mirrorHeight", [&] { CheckMirrorHeight(d.MirrorHeight); });
  }
  return d;
}

// The anamorphosis, when the file has one: its objects by id, its type and index, its picture.
void ReadAnamorphosis(const json& doc, const QString& baseDir, const Reader& r, Built& b,
                      const std::map<int, tRayObject*>& byId)
{
  const auto ana = doc.find("anamorphosis");
  // A missing key and a null both mean the scene has no anamorphosis; b.anamorph stays null.
  if (ana == doc.end() || ana->is_null())
    return;
  const QString path = QStringLiteral("scene.anamorphosis");
  // Resolves an id field to a loaded object. Only an optional field may be null, and every id must
  // be one that ReadObjects read.
  const auto ref = [&](const char* name, bool optional) -> tRayObject* {
    const json& v = r.Field(*ana, path, name);
    if (optional && v.is_null())
      return nullptr;
    const QString p = Reader::Sub(path, name);
    const int id = r.Integer(v, p);
    const auto it = byId.find(id);
    if (it == byId.end())
      r.Fail(p, QStringLiteral("there is no object with id %1").arg(id));
    return it->second;
  };
  tRayObject* camera = ref("camera", false);
  tRayObject* mirror = ref("mirror", true);
  tRayObject* paper = ref("paper", false);
  // The set-up dialog's own rules, so every scene it sets up loads again.
  switch (const AnamorphFault fault = CheckAnamorphParts(camera, mirror, paper, true)) {
  case AnamorphFault::None: break;
  case AnamorphFault::NotACamera:
    r.Fail(path + QStringLiteral(".camera"),
           QStringLiteral("refers to a %1, not a camera").arg(KindName(camera->Kind)));
  case AnamorphFault::CameraAsMirror:
    r.Fail(path + QStringLiteral(".mirror"), QStringLiteral("a camera cannot be the mirror"));
  case AnamorphFault::PaperNotCarried:
    r.Fail(path + QStringLiteral(".paper"),
           QStringLiteral("a %1 cannot carry the paper (only a plane or a cylinder)").arg(KindName(paper->Kind)));
  // Faults without their own message here take the shared fault text.
  default: r.Fail(path, AnamorphFaultText(fault, paper, QString()));
  }
  const int type = r.Choice(*ana, path, "type", kTypeNames, 3);
  const Scalar index = r.Number(*ana, path, "refractiveIndex");
  // A non-positive index gets its own message; any other fault from the check is reported as
  // outside the allowed range.
  switch (CheckRefractiveIndex(index)) {
  case AnamorphFault::None: break;
  case AnamorphFault::IndexNotPositive:
    r.Fail(path + QStringLiteral(".refractiveIndex"), QStringLiteral("%1 must be above 0").arg(FloatToStr(index)));
  default:
    r.Fail(path + QStringLiteral(".refractiveIndex"),
           QStringLiteral("%1 is outside %2 to %3")
             .arg(FloatToStr(index), FloatToStr(MinRefractiveIndex), FloatToStr(MaxRefractiveIndex)));
  }
  const QString picture = r.String(*ana, path, "picture");
  if (picture.isEmpty())
    r.Fail(path + QStringLiteral(".picture"), QStringLiteral("must name a bitmap file"));
  // A relative name is taken from baseDir, and an absolute name is kept as it is.
  const QString file = QDir(baseDir).absoluteFilePath(picture);
  const PictureDesign design = ReadDesign(r, *ana, path);
  try {
    b.anamorph = tAnamorph::Create(camera, mirror, paper, file, type, index, design);
  } catch (const ECatoptric& e) {
    r.Fail(path, e.Message);  // the picture's or the fit's own message, with where it came from
  }
  // A null result from Create is reported at the camera field.
  if (!b.anamorph)
    r.Fail(path + QStringLiteral(".camera"), QStringLiteral("refers to no camera"));
}

// The header comes first, so another format or version fails before anything else is read. Objects
// are read before the anamorphosis, which refers to them by id.
Built Build(const json& doc, const QString& baseDir, const Reader& r)
{
  Built b;
  ReadHeader(doc, r);
  b.zoom = ReadZoom(doc, r);
  std::map<int, tRayObject*> byId;
  ReadObjects(doc, r, b, byId);
  ReadAnamorphosis(doc, baseDir, r, b, byId);
  return b;
}

QString LineAndColumn(const QByteArray& text, std::size_t byte)
{
  int line = 1, column = 1;
  for (std::size_t i = 0; i + 1 < byte && i < std::size_t(text.size()); ++i) {
    if (text[qsizetype(i)] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// Tries "<scene>-picture.bmp", then "-picture-2", "-picture-3" and so on, passing over existing
// files and symbolic links. With scene-picture.bmp already present it gives scene-picture-2.bmp.
QString FreePictureName(const QString& baseDir, const QString& sceneName)
{
  const QDir dir(baseDir);
  QString name = dir.absoluteFilePath(sceneName + QStringLiteral("-picture.bmp"));
  for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
    name = dir.absoluteFilePath(QStringLiteral("%1-picture-%2.bmp").arg(sceneName).arg(n));
  return name;
}

// The byte where arrays and objects first nest deeper than allowed, or -1. The
// parser would go that deep, and freeing its tree recurses once a level.
qsizetype TooDeepAt(const QByteArray& text)
{
  // Brackets are counted only outside strings. Inside a string a backslash skips the next byte, so
  // an escaped quote does not end it.
  int depth = 0;
  bool inString = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The result is the 0-based index of the first opening bracket that takes the depth past
      // MaxSceneNesting.
      if (++depth > MaxSceneNesting)
        return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return -1;
}

}  // namespace

namespace {

// A body's id, kind and fields in the order its field list gives; null for the anamorphosis.
json ObjectJson(tRayObject& o)
{
  // Only bodies are written; any other object gives null and is left out of the objects array.
  auto* body = dynamic_cast<tBody*>(&o);
  if (!body)
    return nullptr;
  json j;
  j["id"] = o.Id;
  j["kind"] = KindName(o.Kind).toStdString();
  for (const BodyField& f : body->Fields()) {
    if (f.Number)
      j[f.Key] = Num(*f.Number);
    else if (f.Vector)
      j[f.Key] = VecJson(*f.Vector);
    else if (f.Choice)
      j[f.Key] = f.Names[*f.Choice >= 0 && *f.Choice < f.NameCount ? *f.Choice : 0];
  }
  return j;
}

// The anamorphosis by its objects' ids; its picture relative to the scene file.
json AnamorphosisJson(const tView& view, const QString& baseDir, const QString& pictureFallback)
{
  const tAnamorph* a = AnamorphOf(view);
  if (!a)
    return nullptr;
  json j;
  // The ids are the live objects' Id values, which the reader uses only to tie the anamorphosis to
  // objects in the same file.
  j["camera"] = a->Camera ? json(a->Camera->Id) : json(nullptr);
  j["mirror"] = a->Mirror ? json(a->Mirror->Id) : json(nullptr);
  j["paper"] = a->Paper ? json(a->Paper->Id) : json(nullptr);
  const QString file = a->PictureFile.isEmpty() ? pictureFallback : a->PictureFile;
  j["picture"] = QDir(baseDir).relativeFilePath(file).toStdString();
  j["type"] = kTypeNames[a->AnaType >= 0 && a->AnaType <= 2 ? a->AnaType : 1];
  j["refractiveIndex"] = Num(a->RefractIndex);
  // Only where the user set them, so files that never did read as before.
  if (Ext(a->PictureScale) != DefaultPictureScale)
    j["pictureScale"] = Num(a->PictureScale);
  // The shift is written when either component is non-zero, as a two-element array in the order
  // ReadDesign reads it.
  if (Ext(a->ShiftX) != 0 || Ext(a->ShiftY) != 0)
    j["pictureShift"] = json::array({Num(a->ShiftX), Num(a->ShiftY)});
  // Only a positive height is written; zero or less is left out.
  if (Ext(a->MirrorHeight) > 0)
    j["mirrorHeight"] = Num(a->MirrorHeight);
  return j;
}

}  // namespace

QString SceneToJson(const tView& view, const QString& baseDir, const QString& pictureFallback)
{
  json doc;
  doc["format"] = kFormatName;
  doc["version"] = SceneFormatVersion;
  doc["view"] = {{"zoom", Num(view.ViewOpt->Zoom)}};
  json objects = json::array();
  for (tRayObject* o = view.First; o; o = o->Next)
    if (json j = ObjectJson(*o); !j.is_null())
      objects.push_back(std::move(j));
  doc["objects"] = objects;
  doc["anamorphosis"] = AnamorphosisJson(view, baseDir, pictureFallback);
  // Written with two-space indents and a closing newline.
  return QString::fromStdString(doc.dump(2)) + QLatin1Char('\n');
}

void SaveScene(const tView& view, const QString& fileName)
{
  const QFileInfo info(fileName);
  const QString baseDir = info.absolutePath();
  QString fallback;
  if (tAnamorph* a = AnamorphOf(view)) {
    // Saving over the picture would replace the bitmap with the scene text, so it is refused
    // before anything is written.
    if (!a->PictureFile.isEmpty() && SameFile(fileName, a->PictureFile))
      throw EFileError(
        QStringLiteral("Cannot save the scene as \"%1\": that is the anamorphosis's picture").arg(fileName));
    if (a->PictureFile.isEmpty()) {
      // A clipboard picture has no file: keep it beside the scene, under a name no other file has.
      fallback = FreePictureName(baseDir, info.completeBaseName());
      // The bitmap is written before the scene. If saving the scene then fails, the bitmap stays
      // and PictureFile already names it.
      a->FullResolution().SaveAsBitmap(fallback);
      a->PictureFile = fallback;  // a second save refers to it instead of making another
    }
  }
  const QByteArray text = SceneToJson(view, baseDir, fallback).toUtf8();
  SaveBytesSafely(fileName, text);
}

void LoadSceneJson(tView& view, const QByteArray& text, const QString& baseDir, const QString& sourceName, bool keepIds)
{
  // TooDeepAt gives a 0-based index and LineAndColumn counts from 1, hence the +1.
  if (const qsizetype at = TooDeepAt(text); at >= 0)
    throw ESceneFileError(QStringLiteral("%1: %2: arrays and objects nest deeper than %3 levels")
                            .arg(sourceName, LineAndColumn(text, std::size_t(at) + 1))
                            .arg(MaxSceneNesting));
  json doc;
  try {
    doc = json::parse(text.constData(), text.constData() + text.size());
  } catch (const json::parse_error& e) {
    QString what = QString::fromStdString(e.what());
    // From "syntax error" on, the library's message is kept, and the line and column come from
    // LineAndColumn.
    const int at = int(what.indexOf(QStringLiteral(": ")));
    if (at >= 0 && what.contains(QStringLiteral("syntax error")))
      what = what.mid(what.indexOf(QStringLiteral("syntax error")));
    throw ESceneFileError(QStringLiteral("%1: %2: %3").arg(sourceName, LineAndColumn(text, e.byte), what));
  } catch (const json::out_of_range& e) {
    // A number beyond a double ("1e400"): the parser names the text but not where it is.
    const QString what = QString::fromStdString(e.what());
    const qsizetype open = what.indexOf(QLatin1Char('\''));
    const qsizetype close = what.lastIndexOf(QLatin1Char('\''));
    // The number is the text between the first and the last single quote. It is placed by its
    // first occurrence in the file, and with no quoted text the message says "there" instead.
    const QByteArray token = open >= 0 && close > open ? what.mid(open + 1, close - open - 1).toUtf8() : QByteArray();
    const qsizetype at = token.isEmpty() ? -1 : text.indexOf(token);
    const QString where = at >= 0 ? LineAndColumn(text, std::size_t(at) + 1) + QStringLiteral(": ") : QString();
    throw ESceneFileError(
      QStringLiteral("%1: %2the number %3 is out of range")
        .arg(sourceName, where, token.isEmpty() ? QStringLiteral("there") : QString::fromUtf8(token)));
  } catch (const json::exception& e) {
    throw ESceneFileError(QStringLiteral("%1: %2").arg(sourceName, QString::fromStdString(e.what())));
  }

  // Build throws on any fault, so up to here the view is untouched.
  Built built = Build(doc, baseDir, Reader(sourceName));

  // Everything is read and checked: now the old scene gives way.
  while (view.First)
    view.RemoveObject(view.First);
  view.ViewOpt->Zoom = built.zoom;
  for (std::size_t i = 0; i < built.objects.size(); ++i) {
    tRayObject* o = view.AddObject(std::move(built.objects[i]));
    // Without keepIds the objects keep the new ids AddObject gave them.
    if (keepIds)
      o->Id = built.ids[i];
  }
  if (built.anamorph)
    view.SetAnamorph(std::move(built.anamorph));
  view.Redraw();
}

void OpenScene(tView& view, const QString& fileName)
{
  QFile file(fileName);
  if (!file.exists())
    throw ESceneFileError(QStringLiteral("Cannot open the scene file \"%1\": it does not exist").arg(fileName));
  try {
    // CheckReadableFile's EFileError is raised again as ESceneFileError with the same message, so
    // callers see one error type for scene files.
    CheckReadableFile(fileName, MaxSceneFileBytes, QStringLiteral("scene file"));
  } catch (const EFileError& e) {
    throw ESceneFileError(e.Message);
  }
  if (!file.open(QIODevice::ReadOnly))
    throw ESceneFileError(QStringLiteral("Cannot open the scene file \"%1\": %2").arg(fileName, file.errorString()));
  // Bounded also when the file grows while it is read.
  const QByteArray text = file.read(MaxSceneFileBytes + 1);
  if (text.size() > MaxSceneFileBytes)
    throw ESceneFileError(QStringLiteral("Cannot read the scene file \"%1\": it is larger than %2 bytes")
                            .arg(fileName)
                            .arg(MaxSceneFileBytes));
  LoadSceneJson(view, text, QFileInfo(fileName).absolutePath(), fileName);
}
