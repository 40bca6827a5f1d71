import { useAppInfo } from "../lib/use-app-info";

export function MainView() {
  const state = useAppInfo();
  return (
    <main className="flex h-full items-center justify-center p-8">
      <section className="w-full max-w-sm rounded-xl border border-slate-200 bg-white p-6 shadow-sm dark:border-slate-800 dark:bg-slate-900">
        <div className="mb-5 flex items-center gap-3">
          <img src="/logo.png" alt="" className="size-10" />
          <h1 className="text-lg font-semibold">{state.status === "ready" ? state.info.name : "Brinkel"}</h1>
        </div>
        {state.status === "loading" && <p className="text-sm text-slate-500">Connecting to the back end…</p>}
        {state.status === "failed" && (
          <p role="alert" className="text-sm text-rose-600 dark:text-rose-400">
            {state.message}
          </p>
        )}
        {state.status === "ready" && (
          <dl className="grid grid-cols-[auto_1fr] gap-x-6 gap-y-2 text-sm">
            <Row term="Version" value={state.info.version} />
            <Row term="Build" value={state.info.buildNumber} />
            <Row term="Channel" value={state.info.channel} />
            <Row term="Architecture" value={state.info.architecture} />
          </dl>
        )}
      </section>
    </main>
  );
}

function Row({ term, value }: { term: string; value: string }) {
  return (
    <>
      <dt className="text-slate-500 dark:text-slate-400">{term}</dt>
      <dd className="selectable font-medium tabular-nums">{value}</dd>
    </>
  );
}
