// A clang plugin that warns where gcc's -Wshadow warns that a declaration in a
// member function shadows a member of its class, and clang's own shadow
// warnings stay silent:
//
// - any name of a member the class inherits: a data member (private ones
//   included), an enumerator, a nested type, a type alias, a template;
// - a name of the class's own: an enumerator, a nested type, a type alias, a
//   template, and a data member where a local type or enumerator takes it
//   (clang's -Wshadow takes a variable named as one of the class's own data
//   members);
// - a member function's name, where the declaration is a variable of a
//   pointer-to-function or pointer-to-member-function type.
//
// The declarations checked are those gcc checks: local variables (structured
// bindings, range-for and catch variables included), parameters of a
// function's or lambda's definition, and local types, type aliases and
// enumerators, in a non-static member function, through any lambdas in it, or
// in a lambda of a data member's initializer.
//
//   -fplugin=<this library> [-Xclang -plugin-arg-harborline-shadow -Xclang ignore=<folder>/]...
//
// Declarations in system headers and in the folders given are not checked.
// Built by cmake/ShadowCheck.cmake; it runs after the compile of every file.

#include "clang/AST/ASTConsumer.h"
#include "clang/AST/CXXInheritance.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendPluginRegistry.h"

#include <set>
#include <string>
#include <vector>

namespace
{
    using namespace clang;

    /** What a name finds among a class's members: its own first, else its bases'. */
    struct MemberLookup
    {
        const NamedDecl* member = nullptr;
        const CXXRecordDecl* owner = nullptr;
        bool ambiguous = false;
    };

    class ShadowVisitor : public RecursiveASTVisitor<ShadowVisitor>
    {
    public:
        ShadowVisitor (CompilerInstance& compiler, const std::vector<std::string>& foldersToIgnore)
            : sources (compiler.getSourceManager()), diagnostics (compiler.getDiagnostics()), ignored (foldersToIgnore)
        {
            // A custom diagnostic keeps the level it is made with: -Werror does not raise it.
            const auto level = diagnostics.getWarningsAsErrors() ? DiagnosticsEngine::Error : DiagnosticsEngine::Warning;
            inheritedWarningId = diagnostics.getCustomDiagID (level, "declaration of %0 shadows a member that %1 inherits from %2");
            ownWarningId = diagnostics.getCustomDiagID (level, "declaration of %0 shadows a member of %1");
            noteId = diagnostics.getCustomDiagID (DiagnosticsEngine::Note, "the shadowed member");
        }

        // A name shadowed through a dependent base shows only in the template's instantiations.
        bool shouldVisitTemplateInstantiations() const { return true; }

        // What system headers and the ignored folders declare at namespace level is not walked:
        // nothing of ours lies within it.
        bool TraverseDecl (Decl* declaration)
        {
            if (declaration != nullptr && ! isa<TranslationUnitDecl> (declaration)
                && declaration->getDeclContext()->isFileContext() && ! isInOurFiles (*declaration))
                return true;

            return RecursiveASTVisitor::TraverseDecl (declaration);
        }

        bool VisitVarDecl (VarDecl* variable)
        {
            if (isCheckedVariable (*variable))
                check (*variable);

            return true;
        }

        bool VisitBindingDecl (BindingDecl* binding)
        {
            if (binding->getDeclContext()->isFunctionOrMethod())
                check (*binding);

            return true;
        }

        bool VisitTagDecl (TagDecl* type)
        {
            if (type->getDeclContext()->isFunctionOrMethod())
                check (*type);

            return true;
        }

        bool VisitTypedefNameDecl (TypedefNameDecl* alias)
        {
            if (alias->getDeclContext()->isFunctionOrMethod())
                check (*alias);

            return true;
        }

        bool VisitEnumConstantDecl (EnumConstantDecl* enumerator)
        {
            if (enumerator->getDeclContext()->getParent()->isFunctionOrMethod())
                check (*enumerator);

            return true;
        }

    private:
        void check (const NamedDecl& declaration)
        {
            if (declaration.isImplicit() || declaration.getDeclName().isEmpty() || ! declaration.getIdentifier()
                || ! isInOurFiles (declaration))
                return;

            const auto* record = enclosingClass (declaration.getDeclContext());

            if (record == nullptr || ! record->hasDefinition())
                return;

            const auto found = lookUpMember (*record, declaration.getDeclName());

            if (found.member == nullptr || found.ambiguous || ! shadows (declaration, *found.member, found.owner == record))
                return;

            // A template's declarations come again with each of its instantiations.
            if (! reported.insert (declaration.getLocation().getRawEncoding()).second)
                return;

            if (found.owner == record)
                diagnostics.Report (declaration.getLocation(), ownWarningId) << declaration.getDeclName() << record;
            else
                diagnostics.Report (declaration.getLocation(), inheritedWarningId)
                    << declaration.getDeclName() << record << found.owner;

            diagnostics.Report (found.member->getLocation(), noteId);
        }

        /** A named local variable, or a parameter of a function's or lambda's definition. */
        static bool isCheckedVariable (const VarDecl& variable)
        {
            if (! variable.isLocalVarDeclOrParm() || variable.isInitCapture())
                return false;

            const auto* parameter = dyn_cast<ParmVarDecl> (&variable);

            if (parameter == nullptr)
                return true;

            // Not one named in a function type's declarator, nor in a declaration without a body.
            const auto* function = dyn_cast_or_null<FunctionDecl> (parameter->getDeclContext());
            const auto index = parameter->getFunctionScopeIndex();

            return function != nullptr && function->doesThisDeclarationHaveABody() && index < function->getNumParams()
                && function->getParamDecl (index) == parameter;
        }

        bool isInOurFiles (const Decl& declaration) const
        {
            const auto location = sources.getSpellingLoc (declaration.getLocation());

            if (location.isInvalid() || sources.isInSystemHeader (location))
                return false;

            const auto file = sources.getFilename (location);

            for (const auto& folder : ignored)
                if (file.startswith (folder))
                    return false;

            return true;
        }

        /** The class whose members a declaration there can shadow: that of the non-static member
            function it is in, through any lambdas, or of the data member whose initializer holds
            the lambda it is in. Null elsewhere. */
        static const CXXRecordDecl* enclosingClass (const DeclContext* context)
        {
            while (context != nullptr)
            {
                if (const auto* method = dyn_cast<CXXMethodDecl> (context))
                {
                    const auto* owner = method->getParent();

                    if (! owner->isLambda())
                        return method->isStatic() ? nullptr : owner;

                    context = owner->getParent();

                    if (const auto* record = dyn_cast<CXXRecordDecl> (context))
                        return isa_and_nonnull<FieldDecl> (owner->getLambdaContextDecl()) ? record : nullptr;

                    continue;
                }

                if (isa<FunctionDecl> (context) || isa<RecordDecl> (context))
                    return nullptr;

                context = context->getParent();
            }

            return nullptr;
        }

        static MemberLookup lookUpMember (const CXXRecordDecl& record, DeclarationName name)
        {
            MemberLookup found;

            if (const auto* own = preferredOf (record.lookup (name)))
            {
                found.member = own;
                found.owner = &record;
                return found;
            }

            // Two different members in the bases make the name ambiguous, which is no shadowing.
            CXXBasePaths paths;

            record.lookupInBases ([&] (const CXXBaseSpecifier* base, CXXBasePath&)
            {
                const auto* baseRecord = base->getType()->getAsCXXRecordDecl();

                if (baseRecord == nullptr || ! baseRecord->hasDefinition())
                    return false;

                const auto* member = preferredOf (baseRecord->lookup (name));

                if (member == nullptr)
                    return false;

                if (found.member == nullptr)
                {
                    found.member = member;
                    found.owner = baseRecord;
                }
                else if (found.member->getCanonicalDecl() != member->getCanonicalDecl())
                {
                    found.ambiguous = true;
                }

                return true;
            }, paths);

            return found;
        }

        /** Of a type and another member of one name, the other one, as lookup in an expression finds it. */
        static const NamedDecl* preferredOf (DeclContextLookupResult result)
        {
            const NamedDecl* preferred = nullptr;

            for (const auto* member : result)
                if (preferred == nullptr || (isa<TypeDecl> (preferred) && ! isa<TypeDecl> (member)))
                    preferred = member;

            return preferred;
        }

        /** Whether gcc warns, and clang's own warnings do not, where the declaration takes the member's name. */
        static bool shadows (const NamedDecl& declaration, const NamedDecl& member, bool isOwnMember)
        {
            const auto* underlying = member.getUnderlyingDecl();

            if (isa<FunctionDecl> (underlying) || isa<FunctionTemplateDecl> (underlying))
                return isFunctionPointer (declaration);

            const bool isVariable = isa<VarDecl> (declaration) || isa<BindingDecl> (declaration);
            return ! (isOwnMember && isVariable && isDataMember (*underlying));
        }

        static bool isFunctionPointer (const NamedDecl& declaration)
        {
            const auto* variable = dyn_cast<VarDecl> (&declaration);

            if (variable == nullptr)
                return false;

            const auto type = variable->getType().getCanonicalType();
            return type->isFunctionPointerType() || type->isMemberFunctionPointerType();
        }

        static bool isDataMember (const NamedDecl& member)
        {
            if (isa<FieldDecl> (member) || isa<IndirectFieldDecl> (member))
                return true;

            const auto* variable = dyn_cast<VarDecl> (&member);
            return variable != nullptr && variable->isStaticDataMember();
        }

        SourceManager& sources;
        DiagnosticsEngine& diagnostics;
        const std::vector<std::string>& ignored;
        std::set<SourceLocation::UIntTy> reported;
        unsigned inheritedWarningId = 0, ownWarningId = 0, noteId = 0;
    };

    class ShadowConsumer : public ASTConsumer
    {
    public:
        ShadowConsumer (CompilerInstance& compiler, std::vector<std::string> foldersToIgnore)
            : ignored (std::move (foldersToIgnore)), visitor (compiler, ignored)
        {
        }

        // After the whole file, so that the templates' instantiations are there.
        void HandleTranslationUnit (ASTContext& context) override
        {
            visitor.TraverseDecl (context.getTranslationUnitDecl());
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
                                                                     "warns where gcc's -Wshadow finds a class member shadowed");
