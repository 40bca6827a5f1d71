import type { PersonalizationDto, PersonalizationPreference, SettingsDto } from "../api/types";
import type { Unsubscribe } from "../lib/bridge";
import { browserDefaults, storedFields } from "../data/personalization";

export const READY_TIMEOUT_MS = 2000;

export interface PreferencesSnapshot {
  value: PersonalizationDto;
  pending: boolean;
  ready: boolean;
}

export interface PreferencesDeps {
  getSettings(): Promise<SettingsDto>;
  setPersonalization(record: PersonalizationPreference): Promise<PersonalizationDto>;
  subscribe(handler: (record: PersonalizationDto) => void): Promise<Unsubscribe>;
  // Writes the record to the document and the text lookup.
  apply(record: PersonalizationDto): void;
  // Replaces the personalization of a cached settings entry, when there is one.
  updateCache(record: PersonalizationDto): void;
  browserLanguage: string;
  onChange(snapshot: PreferencesSnapshot): void;
}

// Three sources apply a record: a settings answer, the change event and a save's answer. The
// generation lets the last applied one win over a settings answer asked for before it.
export class PreferencesController {
  private current: PersonalizationDto;
  private generation = 0;
  private inFlight = false;
  private mounted = false;
  private ready = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private unsubscribe: Unsubscribe | null = null;

  constructor(private readonly deps: PreferencesDeps) {
    this.current = browserDefaults(deps.browserLanguage);
  }

  snapshot(): PreferencesSnapshot {
    return { value: this.current, pending: this.inFlight, ready: this.ready };
  }

  start(): void {
    this.mounted = true;
    this.applyRecord(browserDefaults(this.deps.browserLanguage), false);
    this.timer = setTimeout(() => this.markReady(), READY_TIMEOUT_MS);
    this.deps.subscribe((record) => this.mounted && this.applyRecord(record, true)).then(
      (stop) => {
        if (this.mounted) this.unsubscribe = stop;
        else stop();
      },
      () => {},
    );
    void this.load();
  }

  stop(): void {
    this.mounted = false;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.unsubscribe?.();
    this.unsubscribe = null;
  }

  async load(): Promise<void> {
    const generation = this.generation;
    try {
      const settings = await this.deps.getSettings();
      if (this.mounted && generation === this.generation && !this.inFlight && settings?.personalization) {
        this.applyRecord(settings.personalization, true);
      }
    } catch {
      // The browser-derived defaults stay; the next focus asks again.
    }
    if (this.mounted) this.markReady();
  }

  // The system theme changed: only a "system" theme looks different, nothing is sent.
  reapply(): void {
    this.deps.apply(this.current);
  }

  async save(changes: Partial<PersonalizationPreference>): Promise<void> {
    if (this.inFlight) return;
    this.inFlight = true;
    this.generation += 1;
    this.notify();
    try {
      const answer = await this.deps.setPersonalization({ ...storedFields(this.current), ...changes });
      if (this.mounted) this.applyRecord(answer, true);
    } finally {
      this.inFlight = false;
      this.notify();
    }
  }

  private applyRecord(record: PersonalizationDto, updateCache: boolean): void {
    this.current = record;
    this.generation += 1;
    this.deps.apply(record);
    if (updateCache) this.deps.updateCache(record);
    this.notify();
  }

  private markReady(): void {
    if (this.ready) return;
    this.ready = true;
    this.notify();
  }

  private notify(): void {
    this.deps.onChange(this.snapshot());
  }
}
