import ts from "typescript";
import { describe, expect, it } from "vitest";
import clientSource from "./client.ts?raw";
import catalogJson from "./command-catalog.json";
import typesSource from "./types.ts?raw";

// The back end's catalogue (written by brinkel_command_catalog) is the contract; the client
// and its payload types are read as source, since their types are gone at run time.

type TypeDescription =
  | string
  | { record: string }
  | { list: TypeDescription }
  | { optional: TypeDescription }
  | { map: TypeDescription }
  | { enum: string[] }
  | { union: { tag: string; variants: { word: string; record: string }[] } };

interface Catalog {
  commands: { name: string; args: string[]; shell: string[]; payload: TypeDescription }[];
  records: Record<string, { key: string; type: TypeDescription }[]>;
}

const catalog = catalogJson as unknown as Catalog;

interface ClientCall {
  method: string;
  command: string;
  args: string[];
  payload: ts.TypeNode | undefined; // none: the client leaves the answer `unknown`
}

function parse(name: string, source: string): ts.SourceFile {
  return ts.createSourceFile(name, source, ts.ScriptTarget.Latest, true);
}

function unwrapExpression(node: ts.Expression): ts.Expression {
  while (ts.isAsExpression(node) || ts.isSatisfiesExpression(node) || ts.isParenthesizedExpression(node)) node = node.expression;
  return node;
}

// The local names the client gives the imports of one module, mapped to their own names.
function importedNames(file: ts.SourceFile, module: string): Map<string, string> {
  const names = new Map<string, string>();
  for (const statement of file.statements) {
    if (!ts.isImportDeclaration(statement) || !ts.isStringLiteral(statement.moduleSpecifier)) continue;
    if (statement.moduleSpecifier.text !== module) continue;
    const bindings = statement.importClause?.namedBindings;
    if (bindings && ts.isNamedImports(bindings))
      for (const element of bindings.elements) names.set(element.name.text, (element.propertyName ?? element.name).text);
  }
  return names;
}

function readClient(source: string): { calls: ClientCall[]; typeNames: Map<string, string> } {
  const file = parse("client.ts", source);
  const invokeName = [...importedNames(file, "./invoke")].find(([, own]) => own === "invokeCommand")?.[0];
  if (!invokeName) throw new Error("client.ts does not import invokeCommand");
  const calls: ClientCall[] = [];
  let client: ts.ObjectLiteralExpression | undefined;
  file.forEachChild(function find(node) {
    if (ts.isVariableDeclaration(node) && node.name.getText() === "ApiClient" && node.initializer) {
      const value = unwrapExpression(node.initializer);
      if (ts.isObjectLiteralExpression(value)) client = value;
    }
    node.forEachChild(find);
  });
  if (!client) throw new Error("client.ts has no ApiClient object");
  for (const property of client.properties) {
    const method = property.name?.getText() ?? "?";
    property.forEachChild(function visit(node) {
      if (ts.isCallExpression(node) && ts.isIdentifier(node.expression) && node.expression.text === invokeName) {
        const [name, argObject] = node.arguments;
        if (!name || !ts.isStringLiteral(name)) throw new Error(`${method}: the command name is not a literal`);
        const args: string[] = [];
        if (argObject) {
          if (!ts.isObjectLiteralExpression(argObject)) throw new Error(`${method}: the arguments are not an object literal`);
          for (const member of argObject.properties) {
            if (!ts.isPropertyAssignment(member) && !ts.isShorthandPropertyAssignment(member))
              throw new Error(`${method}: argument ${member.getText()} has no plain key`);
            args.push(member.name.getText());
          }
        }
        calls.push({ method, command: name.text, args, payload: node.typeArguments?.[0] });
      }
      node.forEachChild(visit);
    });
  }
  return { calls, typeNames: importedNames(file, "./types") };
}

type Declaration = ts.InterfaceDeclaration | ts.TypeAliasDeclaration;

function readTypes(source: string): Map<string, Declaration> {
  const declarations = new Map<string, Declaration>();
  for (const statement of parse("types.ts", source).statements)
    if (ts.isInterfaceDeclaration(statement) || ts.isTypeAliasDeclaration(statement)) declarations.set(statement.name.text, statement);
  return declarations;
}

// Compares a TypeScript type with the back end's description and lists every disagreement.
class PayloadChecker {
  readonly problems: string[] = [];

  constructor(
    private readonly declarations: Map<string, Declaration>,
    private readonly localNames: Map<string, string>,
  ) {}

  check(node: ts.TypeNode, type: TypeDescription, at: string): void {
    while (ts.isParenthesizedTypeNode(node)) node = node.type;
    if (node.kind === ts.SyntaxKind.UnknownKeyword || type === "json" || type === "CommandError") return;
    const declaration = this.declarationOf(node);
    if (declaration === null) return this.fail(at, `names ${node.getText()}, which types.ts does not declare`);
    if (declaration && ts.isTypeAliasDeclaration(declaration)) return this.check(declaration.type, type, at);
    if (typeof type === "object" && "optional" in type) {
      if (!ts.isUnionTypeNode(node) || !node.types.some(isNullType))
        return this.fail(at, "may be null, but its type does not say so");
      const rest = node.types.filter((member) => !isNullType(member));
      return rest.length === 1 ? this.check(rest[0], type.optional, at) : this.fail(at, "is a union the back end does not write");
    }
    if (ts.isUnionTypeNode(node) && node.types.some(isNullType)) return this.fail(at, "is never null in the back end");
    if (declaration) {
      if (typeof type === "object" && "record" in type) return this.checkRecord(this.members(declaration), type.record, at);
      return this.fail(at, `is the interface ${declaration.name.text}; the back end writes ${JSON.stringify(type)}`);
    }
    if (typeof type === "string") return this.checkScalar(node, type, at);
    if ("list" in type) {
      if (!ts.isArrayTypeNode(node)) return this.fail(at, "is a list in the back end");
      return this.check(node.elementType, type.list, `${at}[]`);
    }
    if ("enum" in type) return this.checkWords(node, type.enum, at);
    if ("record" in type) {
      if (!ts.isTypeLiteralNode(node)) return this.fail(at, `is the record ${type.record} in the back end`);
      return this.checkRecord({ members: [...node.members], open: false }, type.record, at);
    }
    return this.fail(at, `is ${JSON.stringify(type)} in the back end, which the client does not model`);
  }

  // The declaration a type reference names; undefined when the node names none, null when
  // types.ts lacks it.
  private declarationOf(node: ts.TypeNode): Declaration | null | undefined {
    if (!ts.isTypeReferenceNode(node) || !ts.isIdentifier(node.typeName)) return undefined;
    const name = this.localNames.get(node.typeName.text) ?? node.typeName.text;
    return this.declarations.get(name) ?? null;
  }

  private checkScalar(node: ts.TypeNode, type: string, at: string): void {
    const kinds: Record<string, ts.SyntaxKind[]> = {
      null: [ts.SyntaxKind.VoidKeyword],
      string: [ts.SyntaxKind.StringKeyword],
      boolean: [ts.SyntaxKind.BooleanKeyword],
      integer: [ts.SyntaxKind.NumberKeyword],
      number: [ts.SyntaxKind.NumberKeyword],
    };
    if (kinds[type]?.includes(node.kind)) return;
    if (type === "null" && isNullType(node)) return;
    // A text the back end always fills with one of a few values may be typed as those values.
    if (type === "string" && stringLiterals(node)) return;
    this.fail(at, `is ${type} in the back end, not ${node.getText()}`);
  }

  private checkWords(node: ts.TypeNode, words: string[], at: string): void {
    if (node.kind === ts.SyntaxKind.StringKeyword) return;
    const literals = stringLiterals(node);
    if (!literals) return this.fail(at, `is one of ${words.join(", ")} in the back end, not ${node.getText()}`);
    if ([...literals].sort().join() !== [...words].sort().join())
      this.fail(at, `names the words ${[...literals].join(", ")}; the back end writes ${words.join(", ")}`);
  }

  private members(declaration: ts.InterfaceDeclaration): { members: ts.TypeElement[]; open: boolean } {
    const members = [...declaration.members];
    for (const clause of declaration.heritageClauses ?? [])
      for (const base of clause.types) {
        const inherited = this.declarations.get(base.expression.getText());
        if (inherited && ts.isInterfaceDeclaration(inherited)) members.push(...this.members(inherited).members);
        else this.fail(declaration.name.text, `extends ${base.getText()}, which types.ts does not declare as an interface`);
      }
    return { members, open: members.some(ts.isIndexSignatureDeclaration) };
  }

  // An interface with an index signature declares only the keys a view reads so far.
  private checkRecord(shape: { members: ts.TypeElement[]; open: boolean }, record: string, at: string): void {
    const fields = catalog.records[record];
    if (!fields) return this.fail(at, `names the record ${record}, which the catalogue does not list`);
    const declared = new Map<string, ts.PropertySignature>();
    for (const member of shape.members) if (ts.isPropertySignature(member)) declared.set(member.name.getText(), member);
    const keys = fields.map((field) => field.key);
    for (const key of declared.keys())
      if (!keys.includes(key)) this.fail(`${at}.${key}`, `is no key of ${record} (${keys.join(", ")})`);
    if (!shape.open)
      for (const key of keys) if (!declared.has(key)) this.fail(`${at}.${key}`, `is a key of ${record} the type lacks`);
    for (const field of fields) {
      const property = declared.get(field.key);
      if (property?.type) this.check(property.type, field.type, `${at}.${field.key}`);
    }
  }

  private fail(at: string, problem: string): void {
    this.problems.push(`${at} ${problem}`);
  }
}

function isNullType(node: ts.TypeNode): boolean {
  return ts.isLiteralTypeNode(node) && node.literal.kind === ts.SyntaxKind.NullKeyword;
}

function stringLiterals(node: ts.TypeNode): string[] | undefined {
  const members = ts.isUnionTypeNode(node) ? [...node.types] : [node];
  const words: string[] = [];
  for (const member of members) {
    if (!ts.isLiteralTypeNode(member) || !ts.isStringLiteral(member.literal)) return undefined;
    words.push(member.literal.text);
  }
  return words;
}

// Every disagreement between the two sources and the catalogue, one line each.
function disagreements(client: string, types: string): string[] {
  const { calls, typeNames } = readClient(client);
  const declarations = readTypes(types);
  const problems: string[] = [];
  for (const command of catalog.commands) {
    const made = calls.filter((call) => call.command === command.name);
    if (made.length !== 1) {
      problems.push(`${command.name} is invoked by ${made.length} client methods, not one`);
      continue;
    }
    const [call] = made;
    if (call.args.join() !== command.args.join())
      problems.push(`${call.method} sends ${JSON.stringify(call.args)}; ${command.name} reads ${JSON.stringify(command.args)}`);
    if (call.payload) {
      const checker = new PayloadChecker(declarations, typeNames);
      checker.check(call.payload, command.payload, `${call.method}'s answer`);
      problems.push(...checker.problems.map((problem) => `${command.name}: ${problem}`));
    }
  }
  const known = new Set(catalog.commands.map((command) => command.name));
  for (const call of calls) if (!known.has(call.command)) problems.push(`${call.method} invokes ${call.command}, no back-end command`);
  return problems;
}

describe("the client against the back end's command catalogue", () => {
  it("lists the program's 80 commands", () => {
    expect(new Set(catalog.commands.map((command) => command.name)).size).toBe(80);
  });

  it("invokes each command once, with the keys it reads in their order, and types its answer as written", () => {
    expect(disagreements(clientSource, typesSource)).toEqual([]);
  });

  // Each edit makes the sources disagree with the catalogue in one way the check must see.
  it.each([
    ["a renamed command", ["client", `"list_projects"`, `"list_project"`], /list_projects is invoked by 0/],
    ["keys out of order", ["client", "{ org, pat }", "{ pat, org }"], /loginWithPat sends \["pat","org"\]/],
    ["a missing key", ["client", "{ scope, repoId, pinned }", "{ scope, repoId }"], /setRepositoryPin sends/],
    ["a misspelt payload key", ["types", "buildNumber: string;", "buildNo: string;"], /buildNo is no key of AppInfoDto/],
    ["a payload key left out", ["types", "  stale: boolean;\n", ""], /stale is a key of CacheStatusDto the type lacks/],
    ["a nested record's key", ["types", "url?: string;", "link?: string;"], /getAccount's answer\.organizations\[\]\.link is no key/],
    ["a word the back end never writes", ["types", `"entra_pkce" | "pat"`, `"entra_pkce" | "token"`], /authMethod names the words/],
    ["a list typed as one record", ["client", "call<OrganizationDto[]>", "call<OrganizationDto>"], /is the interface OrganizationDto/],
    ["an answer that may be null", ["client", "call<AccountDto | null>", "call<AccountDto>"], /may be null/],
  ] as const)("sees %s", (_what, [file, from, to], expected) => {
    const client = file === "client" ? clientSource.replace(from, to) : clientSource;
    const types = file === "types" ? typesSource.replace(from, to) : typesSource;
    expect(client + types).not.toBe(clientSource + typesSource);
    expect(disagreements(client, types).join("\n")).toMatch(expected);
  });
});
