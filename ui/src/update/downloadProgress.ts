// The download's progress from the updater's events: "Started" gives the
// length (which the server may not tell), "Progress" each chunk's length.

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

export interface DownloadTally {
  total: number;
  received: number;
}

export const emptyTally: DownloadTally = { total: 0, received: 0 };

/** The tally after one event. */
export function tallyAfter(tally: DownloadTally, event: DownloadEvent): DownloadTally {
  switch (event.event) {
    case "Started": {
      const length = event.data?.contentLength;
      return { total: typeof length === "number" && length > 0 ? length : 0, received: tally.received };
    }
    case "Progress":
      return { total: tally.total, received: tally.received + (event.data?.chunkLength ?? 0) };
    default:
      return tally;
  }
}

/** The fraction downloaded, at most 1; 0 while the length is unknown. */
export function fractionOf(tally: DownloadTally): number {
  return tally.total > 0 ? Math.min(1, tally.received / tally.total) : 0;
}
