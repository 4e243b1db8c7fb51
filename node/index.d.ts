// Types of the velquor package (index.js).

/** The room each export of velquor.h needs, in bytes. */
export declare const BUFFER_SIZES: Readonly<{
  serial: 64;
  model: 64;
  mac: 18;
  computerName: 16;
  signature: 33;
  reportExtra: 4515;
  explanation: 16384;
  reportFields: 65536;
}>;

/** The document formats this package reads (each document's "format" is at least this). */
export declare const EXPLANATION_FORMAT: 1;
export declare const REPORT_FIELDS_FORMAT: 1;

export interface Disk {
  /** The first disk's serial number; empty when no disk answers. */
  serial: string;
  /** Its model. */
  model: string;
}

export interface Report {
  /** The report as the library writes it, each line ending with "\n". */
  text: string;
  /** Its lines without their line feeds. */
  lines: string[];
}

/** How the adapter behind a MAC was taken. */
export type AdapterRule =
  | 'pci-wired-media-subtype'
  | 'pci-wired-adapter-type'
  | 'pci-wireless-media-subtype'
  | 'pci-wireless-adapter-type'
  | 'fallback-pci-connection'
  | 'fallback-physical-adapter'
  | 'fallback-before-stop'
  | 'fallback-end-of-list';

export interface Adapter {
  /** Its place in the system's adapter list, from 0. */
  position: number;
  name: string;
  description: string;
  rule: AdapterRule;
}

/** HD_ExplainVelquor: where the signature comes from, its texts decoded. */
export interface Explanation {
  format: number;
  disk: {
    /** As disk() gives them. */
    serial: string;
    model: string;
    /** The reading method that found the serial, or null. */
    strategy: string | null;
    /** The debugger lines the disk methods wrote, in order. */
    messages: string[];
  };
  /** mac()'s text, and the adapter it comes from. */
  primary_mac: string;
  primary_adapter: Adapter | null;
  /** Whether primary_mac was empty or 00-00-00-00-00-00, so that the walk over all adapters ran. */
  fallback_ran: boolean;
  /** The adapter at which that walk stopped. */
  fallback_stop: Adapter | null;
  /** The MAC text that was hashed, and its adapter. */
  mac: string;
  mac_adapter: Adapter | null;
  /** "serial|MAC": the text whose MD5 is the signature. */
  hashed_text: string;
  /** As signature() gives it. */
  signature: string;
}

export type Network = { kind: 'LAN'; adapter: string } | { kind: 'WLAN'; ssid: string | null };

/** SYS_GetUserPCFields: the report and each of its sections, its texts decoded. */
export interface ReportFields {
  format: number;
  screen: { width: number; height: number };
  bits: 64 | 32;
  /** The number that decided bits (9 is x64). */
  processor_architecture: number;
  /** The operating-system line(s); null when WMI gave no section. */
  os: string | null;
  display_adapters: string[];
  /** With the one decimal the report shows. */
  disk_space: { total_gb: number; free_gb: number };
  /** null when WMI gave no section. */
  disk_models: string[] | null;
  /** null when the machine has no adapter list. */
  network: Network | null;
  /** The report as report() gives it. */
  text: string;
}

export interface VelquorOptions {
  /** Another copy of libVelquor. */
  libraryPath?: string;
  /** The machine of a JSON profile, through the replay library (Linux). */
  replayProfile?: string;
  /** The Linux machine whose files lie below this folder (replay library). */
  replayRoot?: string;
}

export interface Questions {
  disk(): Disk;
  /** MAC of the first wired PCI adapter, as 00-1A-2B-3C-4D-5E; empty when none qualifies. */
  mac(): string;
  /** The computer's NetBIOS name. */
  computerName(): string;
  /** 32 lower-case hex digits: the MD5 of the disk serial and a MAC joined by "|". */
  signature(): string;
  report(): Report;
  explain(): Explanation;
  /** The report and its fields from one call of the library. */
  reportFields(): ReportFields;
}

export interface PromiseQuestions {
  disk(): Promise<Disk>;
  mac(): Promise<string>;
  computerName(): Promise<string>;
  signature(): Promise<string>;
  report(): Promise<Report>;
  explain(): Promise<Explanation>;
  reportFields(): Promise<ReportFields>;
}

export declare class Velquor implements Questions {
  /** Throws VelquorError (with the replay library's reason) when a profile or tree is refused. */
  constructor(options?: VelquorOptions);
  disk(): Disk;
  mac(): string;
  computerName(): string;
  signature(): string;
  report(): Report;
  explain(): Explanation;
  reportFields(): ReportFields;
  readonly promises: PromiseQuestions;
}

export declare class VelquorError extends Error {
  /** The replay library's line of reason, when it refused a machine. */
  readonly reason?: string;
}

export declare function disk(): Disk;
export declare function mac(): string;
export declare function computerName(): string;
export declare function signature(): string;
export declare function report(): Report;
export declare function explain(): Explanation;
export declare function reportFields(): ReportFields;
export declare const promises: PromiseQuestions;

/** The library's bytes that a string of a raw document carries (one character per byte, as Latin-1). */
export declare function documentBytes(text: string): Uint8Array;

/** $VELQUOR_LIBRARY, else the copy in the package's prebuilds folder. */
export declare function defaultPath(): string;
/** $VELQUOR_REPLAY_LIBRARY, else the package's libVelquorReplay.so. */
export declare function defaultReplayPath(): string;
