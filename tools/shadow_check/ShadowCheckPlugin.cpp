// A clang plugin that warns where a local variable, or a parameter of a
// function's definition, in a member function takes the name of a data member
// the class inherits: private ones included, as gcc's -Wshadow does. Clang's
// own shadow warnings look at the class itself only, so without this the test
// build (clang) stays silent where the Release build (gcc) warns.
//
//   -fplugin=<this library> [-Xclang -plugin-arg-harborline-shadow -Xclang ignore=<folder>/]...
//
// Declarations in system headers and in the folders given are not checked.
// Built by cmake/ShadowCheck.cmake; it runs after the compile of every file.

#include "clang/AST/ASTConsumer.h"
#include "clang/AST/CXXInheritance.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendPluginRegistry.h"

#include <string>
#include <vector>

namespace
{
    using namespace clang;

    class ShadowVisitor : public RecursiveASTVisitor<ShadowVisitor>
    {
    public:
        ShadowVisitor (CompilerInstance& compiler, const std::vector<std::string>& foldersToIgnore)
            : sources (compiler.getSourceManager()), diagnostics (compiler.getDiagnostics()), ignored (foldersToIgnore)
        {
            warningId = diagnostics.getCustomDiagID (DiagnosticsEngine::Warning,
                                                     "declaration of %0 shadows a member that %1 inherits from %2");
            noteId = diagnostics.getCustomDiagID (DiagnosticsEngine::Note, "the inherited member");
        }

        bool VisitVarDecl (VarDecl* variable)
        {
            if (! isChecked (*variable))
                return true;

            const auto* method = enclosingMemberFunction (*variable);

            if (method == nullptr || method->isStatic())
                return true;

            const auto* record = method->getParent();
            const auto name = variable->getDeclName();

            // Name lookup finds the class's own member first: clang's own warnings cover those.
            if (record == nullptr || ! record->hasDefinition() || ! record->lookup (name).empty())
                return true;

            // What lookup would find in the bases; two different members there make the name
            // ambiguous, which is no shadowing.
            const NamedDecl* member = nullptr;
            const CXXRecordDecl* owner = nullptr;
            bool ambiguous = false;
            CXXBasePaths paths;

            record->lookupInBases ([&] (const CXXBaseSpecifier* base, CXXBasePath&)
            {
                const auto* baseRecord = base->getType()->getAsCXXRecordDecl();

                if (baseRecord == nullptr || ! baseRecord->hasDefinition())
                    return false;

                const auto found = baseRecord->lookup (name);

                if (found.empty())
                    return false;

                if (member == nullptr)
                {
                    member = found.front();
                    owner = baseRecord;
                }
                else if (member->getCanonicalDecl() != found.front()->getCanonicalDecl())
                {
                    ambiguous = true;
                }

                return true;
            }, paths);

            if (member == nullptr || ambiguous || ! isDataMember (*member))
                return true;

            diagnostics.Report (variable->getLocation(), warningId) << name << record << owner;
            diagnostics.Report (member->getLocation(), noteId);
            return true;
        }

    private:
        /** A named local variable, or a parameter of a function's definition, in a file of ours. */
        bool isChecked (const VarDecl& variable) const
        {
            if (variable.isImplicit() || variable.getName().empty() || ! variable.isLocalVarDeclOrParm())
                return false;

            if (const auto* parameter = dyn_cast<ParmVarDecl> (&variable))
            {
                const auto* function = dyn_cast_or_null<FunctionDecl> (parameter->getDeclContext());

                if (function == nullptr || ! function->doesThisDeclarationHaveABody())
                    return false;
            }

            const auto location = sources.getSpellingLoc (variable.getLocation());

            if (location.isInvalid() || sources.isInSystemHeader (location))
                return false;

            const auto file = sources.getFilename (location);

            for (const auto& folder : ignored)
                if (file.startswith (folder))
                    return false;

            return true;
        }

        /** The member function the variable belongs to, through any lambdas in it; null outside one. */
        static const CXXMethodDecl* enclosingMemberFunction (const VarDecl& variable)
        {
            for (const auto* context = variable.getDeclContext(); context != nullptr; context = context->getParent())
            {
                if (const auto* method = dyn_cast<CXXMethodDecl> (context))
                {
                    if (! method->getParent()->isLambda())
                        return method;

                    context = method->getParent();
                    continue;
                }

                if (isa<FunctionDecl> (context))
                    return nullptr;
            }

            return nullptr;
        }

        static bool isDataMember (const NamedDecl& member)
        {
            if (isa<FieldDecl> (member))
                return true;

            const auto* variable = dyn_cast<VarDecl> (&member);
            return variable != nullptr && variable->isStaticDataMember();
        }

        SourceManager& sources;
        DiagnosticsEngine& diagnostics;
        const std::vector<std::string>& ignored;
        unsigned warningId = 0, noteId = 0;
    };

    class ShadowConsumer : public ASTConsumer
    {
    public:
        ShadowConsumer (CompilerInstance& compiler, std::vector<std::string> foldersToIgnore)
            : ignored (std::move (foldersToIgnore)), visitor (compiler, ignored)
        {
        }

        bool HandleTopLevelDecl (DeclGroupRef group) override
        {
            for (auto* declaration : group)
                visitor.TraverseDecl (declaration);

            return true;
        }

    private:
        std::vector<std::string> ignored;
        ShadowVisitor visitor;
    };

    class ShadowCheckAction : public PluginASTAction
    {
    protected:
        std::unique_ptr<ASTConsumer> CreateASTConsumer (CompilerInstance& compiler, llvm::StringRef) override
        {
            return std::make_unique<ShadowConsumer> (compiler, ignored);
        }

        bool ParseArgs (const CompilerInstance& compiler, const std::vector<std::string>& arguments) override
        {
            for (const auto& argument : arguments)
            {
                if (argument.rfind ("ignore=", 0) == 0)
                {
                    ignored.push_back (argument.substr (7));
                    continue;
                }

                auto& diagnostics = compiler.getDiagnostics();
                diagnostics.Report (diagnostics.getCustomDiagID (DiagnosticsEngine::Error,
                                                                 "harborline-shadow: unknown argument '%0'"))
                    << argument;
                return false;
            }

            return true;
        }

        ActionType getActionType() override { return AddAfterMainAction; }

    private:
        std::vector<std::string> ignored;
    };
}

static FrontendPluginRegistry::Add<ShadowCheckAction> registration ("harborline-shadow",
                                                                     "warns where a declaration shadows an inherited data member");
