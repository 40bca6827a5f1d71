import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { ArrowLeft, ArrowRight, Check, Circle, ExternalLink, GitPullRequest, LoaderCircle, TriangleAlert } from "lucide-react";
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { ApiClient } from "../api/client";
import { errorText } from "../api/command-error";
import type { RepositoryDto, RepositoryScopeDto } from "../api/types";
import { useRepositories } from "../data/repositories";
import { isCurrentScope } from "../data/repository-scope";
import { useLocale } from "../i18n/locale-store";
import { pluralText, translate } from "../i18n/text";
import { resetViewOnEnter } from "../stores/navigate";
import { navigationGeneration, useNavigationStore, type PrCreationFlow } from "../stores/navigation-store";
import { useWorkspaceStore } from "../stores/workspace-store";
import { Button } from "../ui/button";
import { cn } from "../ui/cn";
import { useOnScreen } from "../ui/on-screen";
import { Input, Textarea } from "../ui/input";
import { BranchPicker } from "./BranchPicker";
import { canSubmit, createPrCreationModel, existingPrs, isLocked, isUnresolved, showsChangedRepoNote, type PrCreationApi, type PrCreationModel, type PrCreationState } from "./pr-creation-model";
import { descriptionLength, MAX_DESCRIPTION_UNITS, MAX_TITLE_UNITS, shortBranchName, trimmedTitle, validatePrText } from "./pr-text";
import { refreshAfterPrCreation } from "./refresh-after-creation";
import { isUnavailable, RepositoryPicker } from "./RepositoryPicker";
import type { PrCreationAttemptDto, PrCreationLookupDto, PrCreationPrRefDto, PrCreationReadinessDto } from "../api/pr-creation-types";

const api: PrCreationApi = {
  prepare: (target) => ApiClient.preparePrCreation(target) as Promise<PrCreationReadinessDto>,
  create: (scope, input) => ApiClient.createPullRequest(scope, input) as Promise<PrCreationAttemptDto>,
  inspect: (scope, lookup: PrCreationLookupDto) => ApiClient.inspectPrCreation(scope, lookup) as Promise<PrCreationAttemptDto>,
  retry: (scope, attemptId) => ApiClient.retryPrCreationPreparation(scope, attemptId) as Promise<PrCreationReadinessDto>,
};

type Chooser = "repository" | "source" | "target" | null;
type Tone = "ready" | "warning" | "neutral";

// The view of the main window's "pr-create": drawn only while a request is stored.
export function PrCreationPage() {
  useLocale();
  const request = useNavigationStore((s) => s.prCreation);
  if (request === null) return null;
  return <PrCreationHost key={request.serial} request={request} />;
}

function PrCreationHost({ request }: { request: PrCreationFlow }) {
  const client = useQueryClient();
  // Mounted once per flow (its serial is the key): what it shows is the flow in its scope.
  const onScreen = useOnScreen(`${request.serial}`);
  const [isCurrent] = useState(() => {
    const shown = onScreen.capture();
    return () => shown() && useNavigationStore.getState().prCreation === request && isCurrentScope(request.scope);
  });

  // The form ends as soon as its workspace is no longer the current one.
  useEffect(() => {
    const check = () => {
      if (useNavigationStore.getState().prCreation === request && !isCurrentScope(request.scope)) useNavigationStore.getState().closePrCreation();
    };
    check();
    return useWorkspaceStore.subscribe(check);
  }, [request]);

  const model = useMemo(() => {
    const opened = { generation: navigationGeneration() };
    return createPrCreationModel({
      scope: request.scope,
      initialRepoId: request.initialRepoId,
      api,
      isCurrent,
      now: () => Date.now(),
      onCreated: async (pr, refreshRequired) => {
        let refreshed = false;
        try {
          refreshed = await refreshAfterPrCreation(client, request.scope, pr);
        } catch {
          refreshed = false;
        }
        openCreated(request, pr, refreshRequired || !refreshed, opened.generation);
      },
    });
  }, [client, request, isCurrent]);

  const repositories = useRepositories(true);
  return (
    <PrCreationForm
      request={request}
      model={model}
      repositories={repositories.data?.repositories ?? []}
      loading={repositories.query.isPending}
      error={repositories.query.isError ? errorText(repositories.query.error) : null}
      onRetry={() => void repositories.query.refetch()}
    />
  );
}

function openCreated(request: PrCreationFlow, pr: PrCreationPrRefDto, warning: boolean, generation: number) {
  const navigation = useNavigationStore.getState();
  if (navigation.prCreation !== request) return;
  if (navigationGeneration() !== generation || navigation.view !== "pr-create") {
    navigation.closePrCreation(true);
    return;
  }
  navigation.openCreatedPr({ ...pr }, request.origin, warning);
}

function useModel(model: PrCreationModel): PrCreationState {
  return useSyncExternalStore(model.subscribe, model.get);
}

interface FormProps {
  request: PrCreationFlow;
  model: PrCreationModel;
  repositories: readonly RepositoryDto[];
  loading: boolean;
  error: string | null;
  onRetry: () => void;
}

function PrCreationForm({ request, model, repositories, loading, error, onRetry }: FormProps) {
  const s = useModel(model);
  const [open, setOpen] = useState<Chooser>(request.initialRepoId ? "source" : "repository");
  const locked = isLocked(s);
  const unresolved = isUnresolved(s);
  const repository = repositories.find((r) => r.id === s.repoId) ?? null;
  const repositoryUsable = repository !== null && !isUnavailable(repository);
  const textError = validatePrText(s.title, s.description);
  const dirty = s.changedRepo || s.title !== "" || s.description !== "" || s.source !== null || s.target !== null;
  const exitTarget = useNavigationStore((n) => n.prCreationExitTarget);
  const titleField = useRef<HTMLInputElement>(null);
  const descriptionField = useRef<HTMLTextAreaElement>(null);
  const scope = request.scope;

  useEffect(() => {
    useNavigationStore.getState().setPrCreationGuard(dirty, locked);
  }, [dirty, locked]);
  useEffect(() => () => useNavigationStore.getState().setPrCreationGuard(false, false), []);
  useEffect(() => {
    if (!loading && repository === null && !locked) setOpen("repository");
  }, [loading, repository, locked]);

  const openChooser = (chooser: Chooser) => setOpen(chooser);
  // A chooser closing itself leaves alone whichever other one was opened meanwhile.
  const expandedChange = useMemo(() => {
    const of = (chooser: Exclude<Chooser, null>) => (next: boolean) =>
      setOpen((current) => (next ? chooser : current === chooser ? null : current));
    const handlers = { repository: of("repository"), source: of("source"), target: of("target") };
    return (chooser: Exclude<Chooser, null>) => handlers[chooser];
  }, []);
  // What the two branch pickers share; each leaves out the branch the other holds.
  const pickerProps = (role: "source" | "target") => ({
    role,
    idPrefix: `pr-create-${role}`,
    scope,
    repoId: repositoryUsable ? s.repoId : "",
    label: translate(`pr.create.${role}`),
    value: s[role],
    expanded: open === role,
    onExpandedChange: expandedChange(role),
    disabled: locked,
    excludedRef: s[role === "source" ? "target" : "source"]?.refName ?? null,
  });
  const close = () => {
    if (!locked) useNavigationStore.getState().requestClosePrCreation();
  };
  const firstMissing = () => {
    if (!repository) return openChooser("repository");
    if (!s.source) return openChooser("source");
    if (!s.target) return openChooser("target");
    if (textError === "title") titleField.current?.focus();
    else if (textError === "description") descriptionField.current?.focus();
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key !== "Enter" || event.defaultPrevented) return;
    const inDescription = event.target === descriptionField.current;
    if (event.nativeEvent.isComposing || event.repeat) {
      if (!(inDescription && !event.ctrlKey && !event.metaKey)) event.preventDefault();
      return;
    }
    if (!event.ctrlKey && !event.metaKey) return;
    event.preventDefault();
    if (canSubmit(s) && repositoryUsable) void model.submit();
    else firstMissing();
  };

  return (
    // eslint-disable-next-line jsx-a11y/no-static-element-interactions -- catches Control+Enter from any field of the form; it is no control itself
    <div className="mx-auto flex max-w-[72rem] flex-col gap-4" aria-busy={s.busy} onKeyDown={onKeyDown}>
      <header className="flex flex-col gap-3 min-[900px]:flex-row min-[900px]:items-start">
        <div className="flex flex-1 items-center gap-3">
          <Button variant="ghost" size="icon" aria-label={translate("pr.create.cancel")} title={translate("pr.create.cancel")} disabled={locked} onClick={close}>
            <ArrowLeft className="size-4" aria-hidden />
          </Button>
          <div>
            <p className="text-xs text-muted-foreground">{translate("pr.create.eyebrow")}</p>
            <h2 className="flex items-center gap-2 text-lg font-semibold">
              <GitPullRequest className="size-5" aria-hidden />
              {translate("pr.create")}
            </h2>
          </div>
        </div>
        <div className="min-[900px]:w-[360px]">
          <RepositoryPicker
            repositories={repositories}
            value={s.repoId}
            expanded={open === "repository"}
            onExpandedChange={expandedChange("repository")}
            onChoose={(id) => {
              model.chooseRepo(id);
              openChooser("source");
            }}
            loading={loading}
            error={error}
            onRetry={onRetry}
            disabled={locked}
          />
        </div>
      </header>
      {showsChangedRepoNote(s, request.initialRepoId) && <p className="text-sm text-muted-foreground">{translate("pr.create.changedRepo")}</p>}
      <form className="grid gap-4 min-[1200px]:grid-cols-[1fr_21rem]" onSubmit={(event) => event.preventDefault()}>
        <div className="flex flex-col gap-4">
          <section className="rounded-lg border p-4">
            <p className="text-xs text-muted-foreground">{translate("pr.create.branchSection")}</p>
            <h3 className="font-semibold">{`${translate("pr.create.source")} → ${translate("pr.create.target")}`}</h3>
            <p className="text-sm text-muted-foreground">{translate("pr.create.branchHelp")}</p>
            <div key={s.repoId} className="mt-3 flex flex-col items-stretch gap-2 min-[760px]:flex-row min-[760px]:items-start">
              <BranchPicker
                {...pickerProps("source")}
                onChoose={(branch) => {
                  model.chooseSource(branch);
                  if (!model.get().target) openChooser("target");
                }}
              />
              <ArrowRight className="mx-auto size-4 shrink-0 rotate-90 self-center min-[760px]:rotate-0" aria-hidden />
              <BranchPicker {...pickerProps("target")} onChoose={(branch) => model.chooseTarget(branch)} preset={repository?.defaultBranch ?? null} />
            </div>
          </section>
          <section className="flex flex-col gap-2 rounded-lg border p-4">
            <p className="text-xs text-muted-foreground">{translate("pr.create.contentSection")}</p>
            <h3 className="font-semibold">{translate("pr.create.title")}</h3>
            <p className="text-sm text-muted-foreground">{translate("pr.create.contentHelp")}</p>
            <label htmlFor="pr-create-title" className="text-sm font-medium">{`${translate("pr.create.title")} *`}</label>
            <Input
              id="pr-create-title"
              ref={titleField}
              value={s.title}
              aria-invalid={s.title !== "" && textError === "title"}
              disabled={unresolved || s.attempt?.state === "created"}
              onChange={(event) => model.setTitle(event.target.value)}
            />
            <p className="flex justify-between text-xs text-muted-foreground">
              <span>{translate(s.title !== "" && textError === "title" ? "pr.create.titleError" : "pr.create.titleHint")}</span>
              <span>{`${trimmedTitle(s.title).length}/${MAX_TITLE_UNITS}`}</span>
            </p>
            <label htmlFor="pr-create-description" className="text-sm font-medium">{translate("pr.create.description")}</label>
            <Textarea
              id="pr-create-description"
              ref={descriptionField}
              rows={8}
              className="resize-y"
              value={s.description}
              aria-invalid={textError === "description"}
              disabled={unresolved || s.attempt?.state === "created"}
              onChange={(event) => model.setDescription(event.target.value)}
            />
            <p className="flex justify-between text-xs text-muted-foreground">
              <span>{translate(textError === "description" ? "pr.create.descriptionError" : "pr.create.markdownHint")}</span>
              <span>{`${descriptionLength(s.description)}/${MAX_DESCRIPTION_UNITS}`}</span>
            </p>
          </section>
        </div>
        <div className="min-[1200px]:sticky min-[1200px]:top-0 min-[1200px]:self-start">
          {exitTarget !== null ? (
            <ExitConfirmation />
          ) : (
            <ReadinessPanel s={s} model={model} scope={scope} repository={repository} onOpenChooser={openChooser} onClose={close} />
          )}
        </div>
      </form>
    </div>
  );
}

function statusOf(s: PrCreationState, repository: RepositoryDto | null): { title: string; body: string | null; tone: Tone } {
  if (repository === null) return { title: "pr.create.selectRepository", body: "pr.create.selectRepositoryHelp", tone: "neutral" };
  if (isUnavailable(repository)) return { title: "pr.create.blockedHeading", body: "pr.create.repository_unavailable", tone: "warning" };
  if (!s.source || !s.target) return { title: "pr.create.selectBranches", body: "pr.create.selectBranchesHelp", tone: "neutral" };
  if (isUnresolved(s)) {
    const noMatch = s.attempt?.state === "unknown" && s.attempt.noMatchObserved;
    return { title: "pr.create.unknown", body: noMatch ? "pr.create.noMatch" : "pr.create.closePending", tone: "warning" };
  }
  if (existingPrs(s)) return { title: "pr.create.existing", body: null, tone: "warning" };
  if (s.check?.state === "blocked") {
    const known = ["same_ref", "no_new_commits", "branch_missing", "repository_unavailable"];
    return { title: "pr.create.blockedHeading", body: known.includes(s.check.reason) ? `pr.create.${s.check.reason}` : "pr.create.error", tone: "warning" };
  }
  if (s.check?.state === "ready") return { title: "pr.create.readyHeading", body: null, tone: "ready" };
  return { title: "pr.create.unchecked", body: "pr.create.uncheckedHelp", tone: "neutral" };
}

interface PanelProps {
  s: PrCreationState;
  model: PrCreationModel;
  scope: RepositoryScopeDto;
  repository: RepositoryDto | null;
  onOpenChooser(chooser: Chooser): void;
  onClose(): void;
}

function ReadinessPanel({ s, model, scope, repository, onOpenChooser, onClose }: PanelProps) {
  const client = useQueryClient();
  const [confirmRetry, setConfirmRetry] = useState(false);
  const errorBox = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    if (s.error) errorBox.current?.focus();
  }, [s.error]);
  const locked = isLocked(s);
  const unresolved = isUnresolved(s);
  const status = statusOf(s, repository);
  const existing = existingPrs(s);
  const usable = repository !== null && !isUnavailable(repository);
  const body =
    status.title === "pr.create.readyHeading" && s.check?.state === "ready"
      ? pluralText("pr.create.ready", s.check.aheadCount)
      : status.body && translate(status.body);
  const checklist: [string, boolean][] = [
    ["pr.create.repositoryChecklist", repository !== null],
    ["pr.create.sourceChecklist", s.source !== null],
    ["pr.create.targetChecklist", s.target !== null],
    ["pr.create.checkChecklist", s.check?.state === "ready"],
  ];
  const canRetry = s.recoveryRequired || (s.attempt?.state === "unknown" && s.attempt.noMatchObserved);

  let action: { label: string; enabled: boolean; run: () => void };
  if (repository === null) action = { label: "pr.create.selectRepository", enabled: true, run: () => onOpenChooser("repository") };
  else if (unresolved) action = { label: "pr.create.inspect", enabled: !s.busy, run: () => void model.inspect() };
  else if (s.check?.state === "blocked") action = { label: "pr.create.editBranches", enabled: !s.busy, run: () => onOpenChooser("source") };
  else if (existing) action = { label: "pr.create.existing", enabled: false, run: () => {} };
  else if (s.check?.state === "ready")
    action = { label: s.busy ? "pr.create.pending" : "pr.create", enabled: canSubmit(s) && usable, run: () => void model.submit() };
  else {
    const both = s.source !== null && s.target !== null;
    action = {
      label: s.busy ? "pr.create.checking" : both ? "pr.create.checkChanges" : "pr.create.selectBranches",
      enabled: !s.busy && usable && both,
      run: () => void model.prepare(),
    };
  }

  return (
    <section className="flex flex-col gap-3 rounded-lg border p-4" data-testid="pr-create-panel">
      <div>
        <p className="text-xs text-muted-foreground">{translate("pr.create.preparation")}</p>
        <p className="text-sm">{`${s.source ? shortBranchName(s.source.refName) : "—"} → ${s.target ? shortBranchName(s.target.refName) : "—"}`}</p>
      </div>
      <div
        aria-live="polite"
        data-state={status.title.slice("pr.create.".length)}
        className={cn("rounded-md border p-3", status.tone === "ready" && "text-success-text", status.tone === "warning" && "text-warning-text", status.tone === "neutral" && "text-muted-foreground")}
      >
        <p className="font-semibold">{translate(status.title)}</p>
        {body && <p className="text-sm">{body}</p>}
      </div>
      <ul className="flex flex-col gap-1 text-sm">
        {checklist.map(([key, done]) => (
          <li key={key} className="flex items-center gap-2">
            {done ? <Check className="size-4 text-success-text" aria-hidden /> : <Circle className="size-4 text-muted-foreground" aria-hidden />}
            {translate(key)}
          </li>
        ))}
      </ul>
      {existing?.map((pr) => (
        <Button key={`${pr.repoId}-${pr.prId}`} variant="outline" className="w-full" onClick={() => openExisting(client, scope, pr)}>
          {translate("pr.create.open", { id: pr.prId })}
        </Button>
      ))}
      {s.error && (
        <p ref={errorBox} role="alert" tabIndex={-1} className="text-sm text-destructive-text outline-none">
          {s.error.message}
        </p>
      )}
      {canRetry && !confirmRetry && (
        <Button variant="outline" className="w-full" disabled={s.busy} onClick={() => setConfirmRetry(true)}>
          {translate("pr.create.retry")}
        </Button>
      )}
      {canRetry && confirmRetry && (
        <div className="flex flex-col gap-2 rounded-md border border-warning-tint p-2 text-sm">
          <p className="flex items-start gap-2">
            <TriangleAlert className="size-4 shrink-0 text-warning-text" aria-hidden />
            {translate("pr.create.retryWarning")}
          </p>
          <Button
            size="sm"
            disabled={s.busy}
            onClick={() => {
              setConfirmRetry(false);
              void model.retry();
            }}
          >
            {translate("pr.create.confirmRetry")}
          </Button>
          <Button size="sm" variant="outline" onClick={() => setConfirmRetry(false)}>
            {translate("pr.create.cancel")}
          </Button>
        </div>
      )}
      <footer className="flex flex-col gap-2">
        {locked && <p className="text-xs text-muted-foreground">{translate("pr.create.closePending")}</p>}
        <Button className="w-full" disabled={!action.enabled} onClick={action.run}>
          {s.busy && <LoaderCircle className="size-4 animate-spin" aria-hidden />}
          {translate(action.label)}
          {s.check?.state === "ready" && !s.busy && <kbd className="rounded border border-current/40 px-1 text-xs font-normal">Ctrl + Enter</kbd>}
        </Button>
        <Button variant="outline" className="w-full" disabled={locked} onClick={onClose}>
          {translate("pr.create.cancel")}
        </Button>
        <Button
          variant="ghost"
          size="sm"
          disabled={repository?.canOpenWeb !== true}
          onClick={() => repository && void ApiClient.openRepositoryWeb(scope, repository.id).catch(() => {})}
        >
          <ExternalLink className="size-4" aria-hidden />
          {translate("pr.create.web")}
        </Button>
      </footer>
    </section>
  );
}

// An existing pull request opens the same way a created one does.
function openExisting(client: QueryClient, scope: RepositoryScopeDto, pr: PrCreationPrRefDto) {
  const request = useNavigationStore.getState().prCreation;
  if (request === null) return;
  const generation = navigationGeneration();
  void refreshAfterPrCreation(client, scope, pr)
    .catch(() => false)
    .then((refreshed) => openCreated(request, pr, !refreshed, generation));
}

function ExitConfirmation() {
  const keep = useRef<HTMLButtonElement>(null);
  useEffect(() => keep.current?.focus(), []);
  const discard = () => {
    const target = useNavigationStore.getState().prCreationExitTarget;
    if (target === "pr" || target === "pipeline" || target === "repositories") resetViewOnEnter(target);
    useNavigationStore.getState().confirmPrCreationExit();
  };
  return (
    <div role="alert" className="flex flex-col gap-2 rounded-lg border p-4">
      <p>{translate("pr.create.discardQuestion")}</p>
      <Button ref={keep} variant="outline" onClick={() => useNavigationStore.getState().cancelPrCreationExit()}>
        {translate("pr.create.keep")}
      </Button>
      <Button variant="destructive" onClick={discard}>
        {translate("pr.create.discard")}
      </Button>
    </div>
  );
}
