// The example scenes' mappings, bit for bit: no body in them reaches beyond the
// paper, so the rule that the paper ends a ray first changes none of their points.

#include "app/SceneFile.h"
#include "scene_fixture.h"
#include "support/paths.h"

#include <cstdint>

namespace {

class ExampleMappings : public SceneFixture {
protected:
  // The example scene in a fresh view, calculated.
  tAnamorph& Calculated(const char* file)
  {
    view = NewView();
    OpenScene(*view, catoptric::test::SourcePath("examples/") + QLatin1String(file));
    auto& a = static_cast<tAnamorph&>(*view->Anamorph);
    a.Calculate();
    return a;
  }
};

// FNV-1a over every corner point: its hit flag and, for a hit, the six stored bytes of u and v.
std::uint64_t MappingHash(const tAnamorph& a)
{
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto add = [&](std::uint8_t byte) { h = (h ^ byte) * 0x100000001b3ULL; };
  for (int x = 0; x <= a.Picture->Width(); ++x)
    for (int y = 0; y <= a.Picture->Height(); ++y) {
      add(a.MapHit[x][y]);
      if (!a.MapHit[x][y])
        continue;
      for (const Scalar s : {Scalar(a.MapU[x][y]), Scalar(a.MapV[x][y])}) {
        std::uint8_t bytes[6];
        s.GetBytes(bytes);
        for (const std::uint8_t b : bytes)
          add(b);
      }
    }
  return h;
}

TEST_F(ExampleMappings, AreTheSameBitForBit)
{
  const struct {
    const char* file;
    std::uint64_t hash;  // of the mapping the calculation gave before bodies stood on the paper
    int hits;
  } cases[] = {
    {"cone-mirror.json", 0x43ed224680d7262cULL, 43621},
    {"cylinder-mirror.json", 0xcded0ee92ce4f0a8ULL, 43621},
    {"glass-sphere.json", 0x4b41da93aed9dd5fULL, 43620},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const tAnamorph& a = Calculated(c.file);
    int hits = 0;
    for (int x = 0; x <= a.Picture->Width(); ++x)
      for (int y = 0; y <= a.Picture->Height(); ++y)
        hits += a.MapHit[x][y];
    EXPECT_EQ(MappingHash(a), c.hash);
    EXPECT_EQ(hits, c.hits);
  }
}

}  // namespace
