// The manual pages stay in step with the programs: every option of
// catoptric-render --help has its entry in catoptric-render(1) and the page
// lists no option the program lacks; the exit codes and the version agree.

#include "cli/RenderOptions.h"
#include "platform/Version.h"
#include "support/cli.h"
#include "support/paths.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString RenderPage = QStringLiteral("docs/man/catoptric-render.1.in");
const QString DesktopPage = QStringLiteral("docs/man/catoptric.1.in");

QString ReadSource(const QString& name)
{
  QFile file(catoptric::test::SourcePath("") + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return QString::fromUtf8(file.readAll());
}

// What the render program prints on stdout, having ended well.
QString RenderOutput(const QStringList& args)
{
  const catoptric::test::CliRun r = catoptric::test::RunRender(args);
  EXPECT_EQ(r.code, 0) << args.join(u' ').toStdString();
  return r.out;
}

const QRegularExpression OptionName(QStringLiteral("(?:^|[\\s,])(--?[A-Za-z0-9][A-Za-z0-9-]*)"));

QSet<QString> NamesIn(const QString& text)
{
  QSet<QString> names;
  for (auto m = OptionName.globalMatch(text); m.hasNext();)
    names.insert(m.next().captured(1));
  return names;
}

// Qt's help lists each option on a line of its own, two blanks in, before its text.
QSet<QString> HelpOptions(const QString& help)
{
  QSet<QString> names;
  static const QRegularExpression line(QStringLiteral("^  (-\\S.*?)(?:\\s{2,}|$)"),
                                       QRegularExpression::MultilineOption);
  for (auto m = line.globalMatch(help); m.hasNext();)
    names.unite(NamesIn(m.next().captured(1).section(QLatin1Char('<'), 0, 0)));
  return names;
}

// The troff text without font changes and with plain hyphens.
QString Plain(QString troff)
{
  static const QRegularExpression fonts(QStringLiteral("\\\\f[BIRP]"));
  troff.remove(fonts);
  troff.replace(QStringLiteral("\\-"), QStringLiteral("-"));
  return troff;
}

// The page's section by its heading, up to the next one.
QString Section(const QString& page, const QString& heading)
{
  const qsizetype start = page.indexOf(QStringLiteral(".SH ") + heading);
  if (start < 0)
    return QString();
  const qsizetype end = page.indexOf(QStringLiteral("\n.SH "), start + 1);
  return page.mid(start, end < 0 ? -1 : end - start);
}

// The options the page's OPTIONS section describes: the tag line after each .TP.
QSet<QString> PageOptions(const QString& page)
{
  QSet<QString> names;
  const QStringList lines = Section(page, QStringLiteral("OPTIONS")).split(QLatin1Char('\n'));
  for (qsizetype i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].trimmed() == QStringLiteral(".TP")) {
      QString tag = Plain(lines[i + 1]);
      tag.remove(QRegularExpression(QStringLiteral("^\\.[A-Z]+\\s")));
      tag.remove(QLatin1Char('"'));
      names.unite(NamesIn(tag));
    }
  return names;
}

}  // namespace

TEST(ManualPages, RenderPageDescribesExactlyTheOptionsOfHelp)
{
  const QSet<QString> help = HelpOptions(RenderOutput({QStringLiteral("--help")}));
  const QSet<QString> page = PageOptions(ReadSource(RenderPage));
  ASSERT_TRUE(help.contains(QStringLiteral("--dpi"))) << "the help's options were not found";
  QStringList missing = (help - page).values(), extra = (page - help).values();
  missing.sort();
  extra.sort();
  for (const QString& option : missing)
    ADD_FAILURE() << "option " << option.toStdString() << " is in catoptric-render --help but not under OPTIONS in "
                  << RenderPage.toStdString() << ": add a .TP entry for it";
  for (const QString& option : extra)
    ADD_FAILURE() << "option " << option.toStdString() << " is under OPTIONS in " << RenderPage.toStdString()
                  << " but not in catoptric-render --help: remove its entry or add the option";
}

TEST(ManualPages, ExitCodesEnvironmentAndVersionAgreeWithThePrograms)
{
  const QString render = ReadSource(RenderPage);
  const QString exits = Plain(Section(render, QStringLiteral("EXIT STATUS")));
  for (const int code : {0, kExitFailure, kExitBadInput})
    EXPECT_TRUE(exits.contains(QStringLiteral(".B %1\n").arg(code)))
      << "exit status " << code << " in " << RenderPage.toStdString();
  for (const QString& name : {RenderPage, DesktopPage}) {
    const QString page = ReadSource(name);
    EXPECT_TRUE(Section(page, QStringLiteral("ENVIRONMENT")).contains(QStringLiteral("CATOPTRIC_THREADS")))
      << name.toStdString();
    EXPECT_FALSE(Section(page, QStringLiteral("EXAMPLES")).isEmpty()) << name.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("\"Catoptric @PROJECT_VERSION@\""))) << name.toStdString();
  }
  EXPECT_EQ(RenderOutput({QStringLiteral("--version")}),
            QStringLiteral("catoptric-render %1\n").arg(QLatin1String(CatoptricVersion())));
}

// The check itself: an option the help gains or loses is caught by name.
TEST(ManualPages, TheCheckNamesEachOption)
{
  const QString help = QStringLiteral("Options:\n  -h, --help                 Displays help.\n"
                                      "  --picture-scale <F>        Scales the picture, as in\n"
                                      "                             --dpi, wrapped.\n  --quick  Quick.\n");
  EXPECT_EQ(HelpOptions(help), (QSet<QString>{"-h", "--help", "--picture-scale", "--quick"}));
  const QString page = QStringLiteral(".SH OPTIONS\n.TP\n.BR \\-o \", \" \\-\\-output \" \" \\fIFILE\\fR\nWrite "
                                      "\\-\\-never.\n.TP\n.BI \\-\\-eye\\-height \" CM\"\nText.\n.SH EXIT STATUS\n.TP\n"
                                      ".B \\-\\-not\\-an\\-option\n");
  EXPECT_EQ(PageOptions(page), (QSet<QString>{"-o", "--output", "--eye-height"}));
}
