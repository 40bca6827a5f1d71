import type { InputHTMLAttributes, TextareaHTMLAttributes } from "react";
import { mergeClassNames } from "./cn";

const FIELD =
  "w-full rounded-md border border-neutral-300 bg-transparent px-3 text-sm shadow-sm placeholder:text-neutral-400 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-blue-500 disabled:opacity-50 dark:border-neutral-700";

export function Input({ className, ...props }: InputHTMLAttributes<HTMLInputElement>) {
  return <input className={mergeClassNames(FIELD, "h-9 py-1", className)} {...props} />;
}

export function Textarea({ className, ...props }: TextareaHTMLAttributes<HTMLTextAreaElement>) {
  return <textarea className={mergeClassNames(FIELD, "min-h-18 py-2", className)} {...props} />;
}
