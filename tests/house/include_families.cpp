/*
 * Maps a header's name to the family of identifiers whose appearance shows that a file needs the
 * header, so a caller holding the set of words a file uses can ask whether the header is used.
 * Standard headers are looked up in a fixed table. Qt class headers get their own class name plus
 * any names from a second table, and QRect-style pairs cover both the plain and the F form. Other
 * headers, and headers whose use no word shows, get no family. A trailing '*' in a list makes the
 * word a prefix, so one entry stands for every name that starts with it.
 */
#include "include_families.h"

#include <cctype>
#include <map>
#include <sstream>

namespace {

// <cmath>'s functions come in double, float (f) and long double (l) spellings.
std::string MathNames()
{
  // Lists function names only; the loop below adds the f and l spellings, so sqrt yields sqrt,
  // sqrtf and sqrtl.
  std::istringstream functions(
    "abs fabs fmod remainder remquo fma fmax fmin fdim nan exp exp2 expm1 log log10 log2 log1p pow sqrt cbrt hypot "
    "sin cos tan asin acos atan atan2 sinh cosh tanh asinh acosh atanh erf erfc tgamma lgamma ceil floor trunc round "
    "lround llround nearbyint rint lrint llrint frexp ldexp modf scalbn scalbln ilogb logb nextafter nexttoward "
    "copysign fpclassify isfinite isinf isnan isnormal signbit isgreater isgreaterequal isless islessequal "
    "islessgreater isunordered lerp assoc_laguerre assoc_legendre beta comp_ellint_1 comp_ellint_2 comp_ellint_3 "
    "cyl_bessel_i cyl_bessel_j cyl_bessel_k cyl_neumann ellint_1 ellint_2 ellint_3 expint hermite laguerre legendre "
    "riemann_zeta sph_bessel sph_legendre sph_neumann");
  // Macros and types take no suffix, so they are listed directly; FP_* and M_* match every name
  // with those openings.
  std::string names = "HUGE_VAL* INFINITY NAN FP_* M_* MATH_ERR* math_errhandling float_t double_t";
  for (std::string f; functions >> f;)
    names += " " + f + " " + f + "f " + f + "l";
  return names;
}

// Only the standard headers whose every name is listed; <utility>, <cstdlib>,
// <type_traits>, <new>, <cstddef> and the like are used in ways no word shows.
const std::map<std::string, std::string>& StandardFamilies()
{
  // Built on the first call and shared afterwards. Each value is a whitespace-separated list in
  // the form Family's constructor reads, and each key is the bare header name, such as cmath,
  // which is found only by its exact text.
  static const std::map<std::string, std::string> families = {
    {"algorithm",
     "all_of any_of none_of for_each for_each_n count count_if mismatch find find_if find_if_not find_end "
     "find_first_of find_last find_last_if find_last_if_not adjacent_find search search_n starts_with ends_with "
     "contains contains_subrange copy copy_if copy_n copy_backward move move_backward fill fill_n transform generate "
     "generate_n remove remove_if remove_copy remove_copy_if replace replace_if replace_copy replace_copy_if swap "
     "swap_ranges iter_swap reverse reverse_copy rotate rotate_copy shift_left shift_right random_shuffle shuffle "
     "sample unique unique_copy is_partitioned partition partition_copy stable_partition partition_point is_sorted "
     "is_sorted_until sort partial_sort partial_sort_copy stable_sort nth_element lower_bound upper_bound "
     "binary_search equal_range merge inplace_merge includes set_difference set_intersection "
     "set_symmetric_difference set_union is_heap is_heap_until make_heap push_heap pop_heap sort_heap max "
     "max_element min min_element minmax minmax_element clamp equal lexicographical_compare "
     "lexicographical_compare_three_way is_permutation next_permutation prev_permutation fold_* ranges"},
    {"array", "array to_array"},
    {"atomic", "atomic atomic_* memory_order* kill_dependency ATOMIC_*"},
    {"cerrno", "errno E*"},
    {"cfloat", "FLT_* DBL_* LDBL_* DECIMAL_DIG"},
    {"charconv", "from_chars to_chars from_chars_result to_chars_result chars_format"},
    {"chrono", "chrono chrono_literals literals"},
    {"climits", "CHAR_* SCHAR_* UCHAR_* SHRT_* USHRT_* INT_* UINT_* LONG_* ULONG_* LLONG_* ULLONG_* MB_LEN_MAX"},
    {"cmath", MathNames()},
    {"condition_variable", "condition_variable condition_variable_any cv_status notify_all_at_thread_exit"},
    {"cstdint",
     "int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t int_fast* int_least* uint_fast* uint_least* "
     "intptr_t uintptr_t intmax_t uintmax_t INT* UINT* SIZE_MAX PTRDIFF_* SIG_ATOMIC_* WCHAR_* WINT_*"},
    {"cstdio",
     "printf fprintf sprintf snprintf vprintf vfprintf vsprintf vsnprintf scanf fscanf sscanf vscanf vfscanf vsscanf "
     "puts fputs gets fgets putc fputc getc fgetc putchar getchar ungetc fopen freopen fclose fflush fread fwrite "
     "fseek ftell rewind fgetpos fsetpos feof ferror clearerr perror remove rename tmpfile tmpnam setbuf setvbuf FILE "
     "fpos_t stdin stdout stderr EOF BUFSIZ FILENAME_MAX FOPEN_MAX L_tmpnam TMP_MAX SEEK_* _IO* fileno fdopen popen "
     "pclose getline"},
    {"cstring",
     "memcpy memmove memset memcmp memchr strlen strcmp strncmp strcpy strncpy strcat strncat strchr strrchr strstr "
     "strerror strtok strspn strcspn strpbrk strcoll strxfrm"},
    {"deque", "deque"},
    {"exception",
     "exception exception_ptr current_exception rethrow_exception make_exception_ptr terminate set_terminate "
     "get_terminate terminate_handler uncaught_exceptions nested_exception throw_with_nested rethrow_if_nested "
     "bad_exception"},
    {"filesystem", "filesystem"},
    {"fstream", "fstream ifstream ofstream filebuf basic_fstream basic_ifstream basic_ofstream basic_filebuf"},
    {"functional",
     "function invoke invoke_r hash reference_wrapper ref cref bind bind_front bind_back not_fn mem_fn placeholders "
     "identity less greater less_equal greater_equal plus minus multiplies divides modulus negate equal_to "
     "not_equal_to compare_three_way logical_and logical_or logical_not bit_and bit_or bit_xor bit_not "
     "bad_function_call is_bind_expression is_placeholder move_only_function default_searcher boyer_moore_searcher "
     "boyer_moore_horspool_searcher"},
    {"future", "future shared_future promise packaged_task async launch future_status future_error future_errc"},
    {"initializer_list", "initializer_list"},
    {"iostream", "cout cerr clog cin wcout wcerr wclog wcin"},
    {"limits", "numeric_limits float_round_style float_denorm_style round_* denorm_*"},
    {"list", "list"},
    {"map", "map multimap"},
    {"memory",
     "unique_ptr shared_ptr weak_ptr make_unique make_unique_for_overwrite make_shared make_shared_for_overwrite "
     "allocate_shared enable_shared_from_this addressof allocator allocator_traits pointer_traits to_address "
     "uninitialized_* destroy destroy_at destroy_n construct_at align assume_aligned static_pointer_cast "
     "dynamic_pointer_cast const_pointer_cast reinterpret_pointer_cast owner_less default_delete bad_weak_ptr "
     "get_deleter out_ptr inout_ptr"},
    {"mutex",
     "mutex recursive_mutex timed_mutex recursive_timed_mutex lock_guard unique_lock scoped_lock call_once once_flag "
     "try_lock lock defer_lock try_to_lock adopt_lock defer_lock_t try_to_lock_t adopt_lock_t"},
    {"numbers", "numbers"},
    {"optional", "optional nullopt nullopt_t make_optional bad_optional_access"},
    {"queue", "queue priority_queue"},
    {"regex",
     "regex wregex basic_regex regex_* smatch cmatch wsmatch wcmatch match_results sub_match ssub_match csub_match "
     "sregex_iterator cregex_iterator sregex_token_iterator cregex_token_iterator"},
    {"set", "set multiset"},
    {"span", "span dynamic_extent as_bytes as_writable_bytes"},
    {"sstream",
     "stringstream istringstream ostringstream stringbuf basic_stringstream basic_istringstream basic_ostringstream "
     "basic_stringbuf"},
    {"stack", "stack"},
    {"stdexcept",
     "logic_error runtime_error invalid_argument domain_error length_error out_of_range range_error overflow_error "
     "underflow_error"},
    {"string",
     "string wstring u8string u16string u32string basic_string pmr to_string to_wstring stoi stol stoll stoul stoull "
     "stof stod stold getline char_traits string_literals literals"},
    {"string_view",
     "string_view wstring_view u8string_view u16string_view u32string_view basic_string_view string_view_literals "
     "literals"},
    {"thread", "thread jthread this_thread"},
    {"tuple", "tuple make_tuple tie get apply forward_as_tuple tuple_cat tuple_size tuple_size_v tuple_element "
              "tuple_element_t ignore make_from_tuple"},
    {"typeinfo", "typeid type_info bad_cast bad_typeid"},
    {"unordered_map", "unordered_map unordered_multimap"},
    {"unordered_set", "unordered_set unordered_multiset"},
    {"variant", "variant visit get_if holds_alternative monostate variant_size variant_size_v variant_alternative "
                "variant_alternative_t bad_variant_access variant_npos get"},
    {"vector", "vector"},
  };
  return families;
}

// Qt class headers used through names other than the class's own: names the header
// gives too, or the function that hands out an object of the class (a file calling
// `statusBar()->showMessage()` needs <QStatusBar> though it never names the class).
// An empty list marks a header used without any name (QStringBuilder's operator%).
const std::map<std::string, std::string>& QtExtras()
{
  // Each value lists names beyond the class name; LibraryFamily puts the header's own name in
  // front of them.
  static const std::map<std::string, std::string> extras = {
    {"QAction", "addAction"},
    {"QClipboard", "clipboard"},
    {"QFontMetrics", "fontMetrics"},
    {"QHeaderView", "horizontalHeader verticalHeader"},
    {"QLayout", "layout"},
    {"QMenu", "addMenu"},
    {"QMenuBar", "menuBar"},
    {"QMimeData", "mimeData"},
    {"QPushButton", "button"},
    {"QScreen", "screen primaryScreen screens"},
    {"QScrollBar", "horizontalScrollBar verticalScrollBar"},
    {"QStatusBar", "statusBar"},
    {"QStyle", "style"},
    {"QUrl", "urls"},
    {"QWindow", "windowHandle"},
    {"QApplication", "qApp"},
    {"QByteArray", "QByteArrayLiteral"},
    {"QCoreApplication", "qApp"},
    {"QDebug", "qDebug qInfo qWarning qCritical qFatal QDebugStateSaver"},
    {"QGlobalStatic", "Q_GLOBAL_STATIC*"},
    {"QGuiApplication", "qApp qGuiApp"},
    {"QHash", "QMultiHash qHash"},
    {"QLoggingCategory", "Q_LOGGING_CATEGORY Q_DECLARE_LOGGING_CATEGORY qCDebug qCInfo qCWarning qCCritical"},
    {"QMap", "QMultiMap"},
    {"QMetaType", "Q_DECLARE_METATYPE qRegisterMetaType qMetaTypeId"},
    {"QObject",
     "qobject_cast Q_OBJECT Q_GADGET Q_PROPERTY Q_INVOKABLE Q_SIGNALS Q_SLOTS Q_EMIT Q_ENUM Q_FLAG Q_DISABLE_COPY"},
    {"QPair", "qMakePair"},
    {"QScopeGuard", "qScopeGuard"},
    {"QString", "QStringLiteral qPrintable qUtf8Printable qUtf16Printable"},
    {"QStringBuilder", ""},
    {"QTest", "QCOMPARE QVERIFY QVERIFY2 QFAIL QSKIP QFETCH QEXPECT_FAIL QTEST_* QTRY_* QBENCHMARK*"},
    {"QVariant", "qvariant_cast QVariantList QVariantMap QVariantHash"},
    {"QtEndian", "qToBigEndian qToLittleEndian qFromBigEndian qFromLittleEndian qbswap qint* quint*"},
    {"QtMath",
     "qDegreesToRadians qRadiansToDegrees qSqrt qPow qExp qLn qSin qCos qTan qAsin qAcos qAtan qAtan2 qFabs qCeil "
     "qFloor qFastSin qFastCos qHypot qNextPowerOfTwo M_*"},
  };
  return extras;
}

}  // namespace

Family::Family(const std::string& list)
{
  // Splits on whitespace. A word ending in '*' is kept, without the star, as a prefix, and every
  // other word as an exact name, so "E*" from <cerrno> matches any word beginning with E.
  std::istringstream in(list);
  for (std::string word; in >> word;)
    if (word.back() == '*')
      prefixes_.push_back(word.substr(0, word.size() - 1));
    else
      words_.insert(word);
}

// Returns true on the first used word that equals a listed name or begins with a listed prefix. An
// empty set, or a family with neither words nor prefixes, gives false, and the work grows with the
// number of used words times the number of prefixes.
bool Family::NamedIn(const std::set<std::string>& used) const
{
  for (const std::string& word : used) {
    if (words_.count(word))
      return true;
    for (const std::string& prefix : prefixes_)
      if (word.compare(0, prefix.size(), prefix) == 0)
        return true;
  }
  return false;
}

std::optional<Family> LibraryFamily(const std::string& header)
{
  // Standard headers are tried first, by their exact text, so a name like cmath never reaches the
  // Qt rules below.
  const auto standard = StandardFamilies().find(header);
  if (standard != StandardFamilies().end())
    return Family(standard->second);
  // Drops any directory. rfind gives npos when there is no slash, and npos + 1 wraps to 0, so
  // "QMenu" stays whole while "QtWidgets/QMenu" becomes "QMenu".
  const std::string name = header.substr(header.rfind('/') + 1);
  const auto isUpper = [&](std::size_t at) {
    // The bounds check keeps a short name from being read past its end, and the unsigned char cast
    // keeps std::isupper defined for bytes above 127.
    return at < name.size() && std::isupper(static_cast<unsigned char>(name[at]));
  };
  // Rejects names that don't start with Q, that contain a dot, or whose second letter isn't a
  // capital, "Qt" itself excepted; "platform/Bitmap.h" gives "Bitmap.h" and so no family.
  if (name[0] != 'Q' || name.find('.') != std::string::npos || (name.size() > 1 && !isUpper(1) && name != "Qt"))
    return std::nullopt;
  const auto extra = QtExtras().find(name);
  if (extra != QtExtras().end())
    return extra->second.empty() ? std::nullopt : std::optional<Family>(Family(name + " " + extra->second));
  // A module's header (<QtGlobal>, <QtCore>) gives many names and no class.
  if (name.compare(0, 2, "Qt") == 0 && isUpper(2))
    return std::nullopt;
  // <QRect> also gives QRectF, and <QRectF> QRect.
  static const std::set<std::string> pairs = {"QLine", "QMargins", "QPoint", "QRect", "QSize"};
  // Strips a final F only to look up the pair, so "QRectF" gives the base "QRect" and the family
  // "QRect QRectF", the same family <QRect> gets.
  const std::string base = name.back() == 'F' ? name.substr(0, name.size() - 1) : name;
  // A name outside the pairs keeps its full spelling, so "QLineEdit", or any unlisted class ending
  // in F, is a one-word family of its own.
  return Family(pairs.count(base) ? base + " " + base + "F" : name);
}
