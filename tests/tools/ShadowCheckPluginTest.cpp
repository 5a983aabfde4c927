/*
 * Compiles small C++ sources with clang and the shadow check plugin, and checks which names are
 * reported as shadowing a class member. Most of the behaviour is covered by one table of cases:
 * each source goes through both check and checkWithGcc, and shadowWarnings reduces the two outputs
 * to places that can be compared. The other tests look at clang alone, for an ignored folder, an
 * unknown plugin argument and warnings turned into errors. Nothing is linked or run, so the
 * results are exit codes and printed diagnostics.
 */
#include "XCommandRun.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace
{
    // Part of the plugin's wording. Clang's own warning for a data member says "shadows a field
    // of" instead, so counting this text leaves that one out.
    const std::string pluginWarningText = "shadows a member";

    /** The compiler's output for the source as the test build compiles it: clang with the
        build's shadow warnings and the plugin; the folder "theirs" is ignored. */
    XCommandResult check (const XTemporaryFolder& folder, const std::string& source,
                          const std::vector<std::string>& pluginArguments = { "ignore=" },
                          const std::vector<std::string>& compilerArguments = {})
    {
        // The file name is fixed because shadowWarnings searches for it in the output.
        const auto file = folder.addFile ("Checked.cpp", source);
        // Clang's -Wshadow does not turn on the constructor field and uncaptured local warnings,
        // so they are named separately. The plugin macro must expand to a string literal, since it
        // is joined to "-fplugin=" by placing the two side by side.
        std::vector<std::string> command { HARBORLINE_CLANG, "-std=c++17", "-fsyntax-only", "-Wshadow",
                                           "-Wshadow-field-in-constructor", "-Wshadow-uncaptured-local",
                                           "-fplugin=" HARBORLINE_SHADOW_CHECK_PLUGIN, "-I", folder.path().string() };

        // Taken by value because the loop may extend the argument, while the caller's list is
        // const.
        for (auto argument : pluginArguments)
        {
            // The temporary path is known only at run time, so a bare "ignore=" is completed here
            // to "ignore=", the folder's path and "/theirs/". Anything else is passed on
            // unchanged, which lets a test send an argument the plugin must reject.
            if (argument == "ignore=")
                argument += (folder.path() / "theirs").string() + "/";

            // -Xclang forwards just the one word after it to the compiler's front end, so the
            // option and its value each need their own.
            command.insert (command.end(), { "-Xclang", "-plugin-arg-harborline-shadow", "-Xclang", argument });
        }

        command.insert (command.end(), compilerArguments.begin(), compilerArguments.end());
        command.push_back (file.string());
        return XrunCommand (command);
    }

    /** The same source through the Release build's compiler. */
    XCommandResult checkWithGcc (const XTemporaryFolder& folder, const std::string& source)
    {
        const auto file = folder.addFile ("Checked.cpp", source);
        return XrunCommand ({ HARBORLINE_GXX, "-std=c++17", "-fsyntax-only", "-Wshadow", file.string() });
    }

    /** "line:column" of every warning about a shadowed name in Checked.cpp, with repeats. */
    std::multiset<std::string> shadowWarnings (const std::string& output)
    {
        // Only lines marked "warning:" match, so notes pointing at the shadowed member are not
        // counted, nor are warnings raised to errors. [^\n]* keeps the match on one line. For
        // example, "Checked.cpp:7:33: warning: declaration of 'height' shadows a member" gives
        // "7:33".
        static const std::regex warning (R"(Checked\.cpp:(\d+):(\d+): warning: [^\n]*shadow)");
        std::multiset<std::string> places;

        for (std::sregex_iterator i (output.begin(), output.end(), warning), end; i != end; ++i)
            places.insert ((*i)[1].str() + ":" + (*i)[2].str());

        return places;
    }

    // The search moves on by one character after a match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    int countOf (const std::string& text, const std::string& part)
    {
        int count = 0;

        for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + 1))
            ++count;

        return count;
    }

    const std::string base = "struct Base { int open = 0; static int shared; void named();\n"
                             "    enum Kind { dante, rack }; enum class Scoped { inner }; struct Nested {};\n"
                             "    using Alias = int; template <typename T> struct Template {};\n"
                             "    private: int height = 0; enum Hidden { secret }; };\n"
                             "struct Middle : Base {};\n"
                             "struct Pair { int first, second; };\n";
}

TEST (ShadowCheckPlugin, WarnsWhereGccWarnsThatANameInAMemberFunctionShadowsAMember)
{
    // warned: the name the test build warns on, once, where gcc's -Wshadow does; none where it does not.
    struct Case { const char* what; std::string source; const char* warned; };
    // warned is searched for in clang's whole output, so it need not be the local's name: the case
    // two classes up looks for 'Base', the class that holds the member. A null warned means that
    // neither compiler may warn. The dependent base case ends with an explicit instantiation,
    // because the members of Up<T> are not known until T is.
    const Case cases[] = {
        { "a local named as an inherited private data member",
          "struct D : Base { int f() { int height = 1; return height; } };", "'height'" },
        { "a constructor's parameter named as an inherited data member",
          "struct D : Base { explicit D (int open) { (void) open; } };", "'open'" },
        { "a parameter of a definition outside the class",
          "struct D : Base { void f (int); };\nvoid D::f (int height) { (void) height; }", "'height'" },
        { "a local in a lambda inside a member function",
          "struct D : Base { void f() { auto l = [] { int open = 1; return open; }; (void) l; } };", "'open'" },
        { "a lambda's parameter", "struct D : Base { void f() { auto l = [] (int rack) { return rack; }; (void) l; } };",
          "'rack'" },
        { "a local in a lambda of a data member's initializer",
          "struct D : Base { int x = [] { int dante = 1; return dante; }(); };", "'dante'" },
        { "a member two classes up", "struct D : Middle { void f() { int height = 1; (void) height; } };", "'Base'" },
        { "an inherited static data member", "struct D : Base { void f() { int shared = 1; (void) shared; } };", "'shared'" },
        { "an inherited enumerator", "struct D : Base { int f() { int dante = 0; return dante; } };", "'dante'" },
        { "an enumerator of an inherited private enumeration",
          "struct D : Base { int f() { int secret = 0; return secret; } };", "'secret'" },
        { "an inherited nested type", "struct D : Base { int f() { int Nested = 0; return Nested; } };", "'Nested'" },
        { "an inherited type alias", "struct D : Base { int f() { int Alias = 0; return Alias; } };", "'Alias'" },
        { "an inherited member template", "struct D : Base { int f() { int Template = 0; return Template; } };",
          "'Template'" },
        { "a base's own name", "struct D : Base { int f() { int Base = 0; return Base; } };", "'Base'" },
        { "the class's own enumerator", "struct D { enum K { alpha }; int f() { int alpha = 1; return alpha; } };",
          "'alpha'" },
        { "the class's own nested type, by a parameter outside the class",
          "struct D { struct Row {}; void f (int); };\nvoid D::f (int Row) { (void) Row; }", "'Row'" },
        { "the class's own data member, by clang's own warning",
          "struct D { int width = 0; int f() { int width = 1; return width; } };", "shadows a field of 'D'" },
        { "the class's own data member, by a local type", "struct D { int width = 0; void f() { struct width {}; } };",
          "'width'" },
        { "a structured binding", "struct D : Base { int f() { auto [open, other] = Pair { 1, 2 }; return open + other; } };",
          "'open'" },
        { "a local type alias", "struct D : Base { int f() { using dante = int; dante x = 0; return x; } };", "'dante'" },
        { "a local enumerator", "struct D : Base { int f() { enum { rack }; return rack; } };", "'rack'" },
        { "a function pointer named as a member function",
          "struct D : Base { bool f() { void (*named)() = nullptr; return named != nullptr; } };", "'named'" },
        { "an enumerator of a dependent base, in an instantiation",
          "template <typename T> struct Up { enum { level }; };\n"
          "template <typename T> struct D : Up<T> { int f() { int level = 0; return level; } };\n"
          "template struct D<int>;", "'level'" },
        { "nothing: a parameter of a declaration", "struct D : Base { void f (int height); };", nullptr },
        { "nothing: a local in a static member function",
          "struct D : Base { static void f() { int height = 1; (void) height; } };", nullptr },
        { "nothing: a member function's name", "struct D : Base { void f() { int named = 1; (void) named; } };", nullptr },
        { "nothing: a function outside a class", "void f() { int dante = 1; (void) dante; }", nullptr },
        { "nothing: a name two bases give, which is ambiguous",
          "struct Other { int open = 0; };\nstruct D : Base, Other { void f() { int open = 1; (void) open; } };", nullptr },
        { "nothing: a scoped enumeration's enumerator", "struct D : Base { int f() { int inner = 0; return inner; } };",
          nullptr },
        { "nothing: a lambda's captured name", "struct D : Base { void f() { auto l = [dante = 1] { return dante; }; (void) l; } };",
          nullptr },
        { "nothing: a parameter named in a function pointer's type",
          "struct D : Base { bool f() { void (*p) (int dante) = nullptr; return p != nullptr; } };", nullptr },
        { "nothing: a member function of a nested class, which has no such member",
          "struct D : Base { struct Inner { int f() { int dante = 0; return dante; } }; };", nullptr },
        { "nothing: a lambda of a default argument",
          "struct D : Base { int f (int x = [] { int dante = 1; return dante; }()) { return x; } };", nullptr },
    };

    // One folder serves every case, and both compilers' helpers write Checked.cpp into it, so this
    // needs addFile to replace a file that already exists.
    XTemporaryFolder folder;

    for (const auto& c : cases)
    {
        const auto source = base + c.source + "\n";
        const auto run = check (folder, source);
        const auto gcc = checkWithGcc (folder, source);
        // A source that fails to compile may print no shadow warning, and a "nothing" case would
        // then pass for the wrong reason. Both compilers must therefore accept the source first.
        ASSERT_EQ (run.exitCode, 0) << c.what << ": " << run.output;
        ASSERT_EQ (gcc.exitCode, 0) << c.what << ": " << gcc.output;

        // gcc warns on a constructor's parameter once for each form of the constructor it makes.
        const auto gccPlaces = shadowWarnings (gcc.output);
        const std::set<std::string> gccDistinct (gccPlaces.begin(), gccPlaces.end());
        const auto places = shadowWarnings (run.output);
        // Repeats are dropped from gcc's places but kept in clang's. If gcc warns twice at 7:33,
        // one warning is expected there; if clang and the plugin both warn at 7:33, the comparison
        // fails.
        EXPECT_EQ (places, std::multiset<std::string> (gccDistinct.begin(), gccDistinct.end()))
            << c.what << ":\n" << run.output << "\ngcc:\n" << gcc.output;

        if (c.warned == nullptr)
        {
            // With the comparison above, this shows that gcc is silent as well. The loop then
            // moves on, because the search below needs a non-null text.
            EXPECT_TRUE (places.empty()) << c.what << ": " << run.output;
            continue;
        }

        EXPECT_EQ (places.size(), 1u) << c.what << ": " << run.output;
        EXPECT_NE (run.output.find (c.warned), std::string::npos) << c.what << ": " << run.output;
    }
}

TEST (ShadowCheckPlugin, LeavesTheFoldersItIsToldToIgnore)
{
    XTemporaryFolder folder;
    // This is the folder that check adds to its default "ignore=" argument, so the two names must
    // stay the same.
    const auto theirs = folder.path() / "theirs";
    fs::create_directories (theirs);
    // The header brings in base itself, so the source below includes it for Base and must not add
    // base again, which would define the structs twice.
    folder.addFile ("theirs/Theirs.h", base + "struct Theirs : Base { void f() { int height = 1; (void) height; } };\n");

    const auto run = check (folder, "#include \"theirs/Theirs.h\"\n"
                                    "struct Ours : Base { void f() { int open = 1; (void) open; } };\n");

    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Counted over the whole output, because shadowWarnings sees only places in Checked.cpp and
    // would miss a warning in Theirs.h. Both files shadow a member, so a count of 1 together with
    // 'open' shows that only the one outside the ignored folder was reported.
    EXPECT_EQ (countOf (run.output, pluginWarningText), 1) << run.output;
    EXPECT_NE (run.output.find ("'open'"), std::string::npos) << run.output;
}

TEST (ShadowCheckPlugin, RefusesAnArgumentItDoesNotKnow)
{
    XTemporaryFolder folder;
    // The list replaces the default argument, and "ignored=/usr/" is not the exact text that check
    // completes, so it reaches the plugin as written. The source has no fault of its own, which
    // leaves the argument as the reason to fail.
    const auto run = check (folder, "int main() { return 0; }\n", { "ignored=/usr/" });

    EXPECT_NE (run.exitCode, 0);
    EXPECT_NE (run.output.find ("unknown argument 'ignored=/usr/'"), std::string::npos) << run.output;
}

TEST (ShadowCheckPlugin, FailsTheCompileWhereWarningsAreErrors)
{
    // The test command builds with -Werror: a shadowed inherited member must stop it as clang's own warnings do.
    XTemporaryFolder folder;
    const auto source = base + "struct D : Base { int f() { int height = 1; return height; } };\n";

    // The same source is first compiled without -Werror and must succeed, so the second run's
    // failure can be put down to that flag.
    const auto warned = check (folder, source);
    const auto failed = check (folder, source, { "ignore=" }, { "-Werror" });

    EXPECT_EQ (warned.exitCode, 0) << warned.output;
    EXPECT_NE (failed.exitCode, 0) << failed.output;
    // The "error:" prefix ties the failure to the shadowed member, as a non-zero exit code alone
    // could come from something else.
    EXPECT_NE (failed.output.find ("error: declaration of 'height' shadows a member"), std::string::npos) << failed.output;
}
