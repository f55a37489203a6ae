import { Component, h, type ComponentType, type FunctionComponent } from 'preact';

/** Props that hold the very same values, key by key. */
export function sameProps<Props extends object>(a: Props, b: Props): boolean {
  const keys = Object.keys(a) as Array<keyof Props>;
  return keys.length === Object.keys(b).length && keys.every((key) => Object.hasOwn(b, key) && Object.is(a[key], b[key]));
}

/**
 * `Render` drawn again only when its props are not the `same` as the ones it
 * was last drawn with; a context it reads still redraws it when it changes.
 * Handed objects that stay the same while their values do (what
 * `useResource` gives), a view redraws only what changed.
 */
export function memoized<Props extends object>(
  Render: FunctionComponent<Props>,
  same: (shown: Props, next: Props) => boolean = sameProps,
): ComponentType<Props> {
  return class Memoized extends Component<Props> {
    static displayName = `memoized(${Render.displayName ?? Render.name})`;

    shouldComponentUpdate(next: Props): boolean {
      return !same(this.props, next);
    }

    render() {
      return h(Render, this.props);
    }
  };
}
