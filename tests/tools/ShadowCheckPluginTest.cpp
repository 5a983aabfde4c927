#include "XCommandRun.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
    const std::string warningText = "shadows a member that";

    /** The compiler's output for the source, checked by the plugin; the folder "theirs" is ignored. */
    XCommandResult check (const XTemporaryFolder& folder, const std::string& source,
                          const std::vector<std::string>& pluginArguments = { "ignore=" })
    {
        const auto file = folder.addFile ("Checked.cpp", source);
        std::vector<std::string> command { HARBORLINE_CLANG, "-std=c++17", "-fsyntax-only",
                                           "-fplugin=" HARBORLINE_SHADOW_CHECK_PLUGIN, "-I", folder.path().string() };

        for (auto argument : pluginArguments)
        {
            if (argument == "ignore=")
                argument += (folder.path() / "theirs").string() + "/";

            command.insert (command.end(), { "-Xclang", "-plugin-arg-harborline-shadow", "-Xclang", argument });
        }

        command.push_back (file.string());
        return XrunCommand (command);
    }

    int countOf (const std::string& text, const std::string& part)
    {
        int count = 0;

        for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + 1))
            ++count;

        return count;
    }

    const std::string base = "struct Base { int open = 0; static int shared; void named(); private: int height = 0; };\n"
                             "struct Middle : Base {};\n";
}

TEST (ShadowCheckPlugin, WarnsWhereANameInAMemberFunctionShadowsAnInheritedDataMember)
{
    struct Case { const char* what; std::string source; const char* warned; };
    const Case cases[] = {
        { "a local named as a private member", "struct D : Base { int f() { int height = 1; return height; } };", "'height'" },
        { "a constructor's parameter in its definition", "struct D : Base { explicit D (int open) { (void) open; } };", "'open'" },
        { "a parameter of a definition outside the class",
          "struct D : Base { void f (int); };\nvoid D::f (int height) { (void) height; }", "'height'" },
        { "a local in a lambda inside a member function",
          "struct D : Base { void f() { auto l = [] { int open = 1; return open; }; (void) l; } };", "'open'" },
        { "a member two classes up", "struct D : Middle { void f() { int height = 1; (void) height; } };", "'Base'" },
        { "a static data member", "struct D : Base { void f() { int shared = 1; (void) shared; } };", "'shared'" },
        { "nothing: a parameter of a declaration", "struct D : Base { void f (int height); };", nullptr },
        { "nothing: a local in a static member function",
          "struct D : Base { static void f() { int height = 1; (void) height; } };", nullptr },
        { "nothing: a member function's name", "struct D : Base { void f() { int named = 1; (void) named; } };", nullptr },
        { "nothing: a name the class declares itself, for clang's own warning",
          "struct D : Base { int height = 2; void f() { int height = 3; (void) height; } };", nullptr },
        { "nothing: a function outside a class", "void f() { int height = 1; (void) height; }", nullptr },
        { "nothing: a name two bases give, which is ambiguous",
          "struct Other { int open = 0; };\nstruct D : Base, Other { void f() { int open = 1; (void) open; } };", nullptr },
    };

    XTemporaryFolder folder;

    for (const auto& c : cases)
    {
        const auto run = check (folder, base + c.source + "\n");
        ASSERT_EQ (run.exitCode, 0) << c.what << ": " << run.output;

        if (c.warned == nullptr)
        {
            EXPECT_EQ (countOf (run.output, warningText), 0) << c.what << ": " << run.output;
            continue;
        }

        EXPECT_EQ (countOf (run.output, warningText), 1) << c.what << ": " << run.output;
        EXPECT_NE (run.output.find (c.warned), std::string::npos) << c.what << ": " << run.output;
        EXPECT_NE (run.output.find ("Checked.cpp"), std::string::npos) << c.what << ": " << run.output;
    }
}

TEST (ShadowCheckPlugin, LeavesTheFoldersItIsToldToIgnore)
{
    XTemporaryFolder folder;
    const auto theirs = folder.path() / "theirs";
    fs::create_directories (theirs);
    folder.addFile ("theirs/Theirs.h", base + "struct Theirs : Base { void f() { int height = 1; (void) height; } };\n");

    const auto run = check (folder, "#include \"theirs/Theirs.h\"\n"
                                    "struct Ours : Base { void f() { int open = 1; (void) open; } };\n");

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (countOf (run.output, warningText), 1) << run.output;
    EXPECT_NE (run.output.find ("'open'"), std::string::npos) << run.output;
}

TEST (ShadowCheckPlugin, RefusesAnArgumentItDoesNotKnow)
{
    XTemporaryFolder folder;
    const auto run = check (folder, "int main() { return 0; }\n", { "ignored=/usr/" });

    EXPECT_NE (run.exitCode, 0);
    EXPECT_NE (run.output.find ("unknown argument 'ignored=/usr/'"), std::string::npos) << run.output;
}
