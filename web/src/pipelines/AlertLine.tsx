// A failure said under the control that caused it; nothing while there is none.
export function AlertLine({ text }: { text: string | null | undefined }) {
  if (!text) return null;
  return (
    <p role="alert" className="text-xs text-destructive-text">
      {text}
    </p>
  );
}
